// Rider character models and the animation bank they move by.
//
// Each character is a rider of seven boxes on a bike of three: the bike and
// its wheels on the root bone, then torso, head, two arms and two legs, each
// box rigid on its bone (the head's lower half blended with the torso), lit
// and coloured through the primitive colour. The bank holds the eight rider
// animations, key samples on the root's height and one turn per limb; the
// waiting animation keys by a duration table, the others by frame.
#pragma once

#include <cstdint>
#include <vector>

namespace testdata {

inline constexpr int kTestRiderBones = 6;  // child bones below the root
inline constexpr int kTestRiderAnimations = 8;

// The unpacked character model of slot `character` (its colours differ).
std::vector<uint8_t> BuildCharacterModel(int character);
// The model as its data file (packed header, LZSS).
std::vector<uint8_t> BuildCharacterModelFile(int character);

// The unpacked bank and the bank file (packed header, LZSS).
std::vector<uint8_t> BuildAnimationBank();
std::vector<uint8_t> BuildAnimationBankFile();

// The third cut-scene's own rider animation (bulk entry 82): one record, the
// jump of the bank.
inline constexpr uint32_t kRiderActionEntry = 82;
inline constexpr uint32_t kRiderActionFrames = 12;
std::vector<uint8_t> BuildRiderActionRecord();

// The bike selection's rider animation of each bike model (bulk entries by
// model): one arm waving, the left or the right by model.
inline constexpr uint32_t kBikeSelectPoseEntries[13] = {218, 5, 14, 176, 92, 101, 93, 2, 6, 98, 7, 178, 3};
std::vector<uint8_t> BuildBikeSelectPose(int model);
// The results' pose of a lost race (bulk entry 90): slumped, head hanging.
inline constexpr uint32_t kLostPoseEntry = 90;
std::vector<uint8_t> BuildLostPose();

}  // namespace testdata
