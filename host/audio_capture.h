// Capture of the mixed sample output to a WAV file, so that a headless run
// can be listened to and checked.
//
// QUARNEL_AUDIO naming a file that ends in ".wav" replaces the audio device
// with the file: the mixer is pulled on the millisecond clock rather than by
// a device, as many frames as the clock has advanced since the capture
// began, just before any voice changes and once more at the end. With
// QUARNEL_CLOCK=fixed a run's capture repeats exactly.
#pragma once

#include <cstdint>

namespace host {

// Fills `length` bytes of 16-bit output frames (the mixer's device callback).
using MixFunction = void (*)(void* user, uint8_t* stream, int length);

// The file QUARNEL_AUDIO names when it ends in ".wav", else null.
const char* AudioCapturePath();
// Begins the capture when QUARNEL_AUDIO asks for one: 16-bit PCM at the
// mixer's rate and channel count. False when it does not ask, or when the
// file cannot be written (said on stderr; the run goes on unheard).
bool StartAudioCapture(uint32_t rate, uint16_t channels, MixFunction mix, void* user);
// Mixes the output up to the clock's present; nothing without a capture.
void PumpAudioCapture();
// Mixes up to the present, completes the file's header and closes it.
void StopAudioCapture();

}  // namespace host
