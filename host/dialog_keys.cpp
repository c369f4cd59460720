// The keyboard's way into the window stand-in: the function keys become key
// messages of the main window (its accelerators open the menu's dialogs),
// and a modal dialog without a test driver is worked with the keys: Up and
// Down move the selection of the list in focus, Left, Right and Tab move the
// focus between the lists, Return presses OK and Escape Cancel. On the
// desktop the dialog is drawn over the last picture: its title, then each
// list with its selected item marked.
#include "host/input_source.h"
#include "host/presenter.h"
#include "host/win32_user_internal.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace host {
namespace {

// Pairs the scan code read from the input source with the virtual key posted to the window.
struct FunctionKey {
    uint8_t scanCode;
    WORD virtualKey;
};
constexpr FunctionKey kFunctionKeys[] = {
    {0x3B, VK_F1},
    {0x3C, VK_F2},
    {0x3D, VK_F3},
    {0x3E, VK_F4},
};
constexpr uint8_t kLeftAlt = 0x38;
constexpr uint8_t kRightAlt = 0xB8;
constexpr uint8_t kKeyUp = 0xC8;
constexpr uint8_t kKeyDown = 0xD0;
constexpr uint8_t kKeyLeft = 0xCB;
constexpr uint8_t kKeyRight = 0xCD;
constexpr uint8_t kKeyTab = 0x0F;
constexpr uint8_t kKeyReturn = 0x1C;
constexpr uint8_t kKeyEscape = 0x01;
// The context-code bit of a key message's lParam, set while Alt is held.
constexpr int kAltBit = 29;
// The pause between dialog passes on the SDL backend.
constexpr auto kDialogStep = std::chrono::milliseconds(15);

// The keyboard as PostKeyMessages last saw it, so that only changes become messages.
// RunDialogByKeys refreshes it on the way out.
std::array<uint8_t, kSourceKeys> g_keysBefore{};

// A key is down when the top bit of its byte is set.
bool Down(const uint8_t* keys, uint8_t code)
{
    return (keys[code] & 0x80) != 0;
}

// The combo boxes of a dialog, in the order of their controls.
std::vector<HWND> CombosOf(HWND dialog)
{
    std::vector<std::pair<int, HWND>> combos;
    for (const auto& [handle, record] : Windowing().windows)
        if (record.parent == dialog && record.combo)
            combos.emplace_back(static_cast<int>(handle), reinterpret_cast<HWND>(handle));
    // The pairs sort by handle value, and that sets the order in which focus moves between lists.
    std::sort(combos.begin(), combos.end());
    std::vector<HWND> result;
    for (const auto& combo : combos)
        result.push_back(combo.second);
    return result;
}

// The selection is clamped, not wrapped. With 5 items and selection 4, a step of +1 gives clamp(5,
// 0, 4) = 4, so nothing is chosen and nothing is sent. An empty list is ignored.
void MoveSelection(HWND dialog, HWND combo, int step)
{
    const WindowRecord* record = FindWindowRecord(combo);
    if (!record || record->items.empty())
        return;
    const int count = static_cast<int>(record->items.size());
    const int index = std::clamp(record->selection + step, 0, count - 1);
    if (index != record->selection)
        ChooseComboItem(dialog, record->controlId, index);
}

// A 5 × 7 font of the characters the dialogs' lists use; lower case is drawn
// as upper case and anything else as a blank.
constexpr char kGlyphChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ()-.:/";
// Each glyph is seven rows of five dots, with the leftmost dot in the bit of value 16, matching
// the 16 >> col test in Canvas::Text.
constexpr uint8_t kGlyphs[][7] = {
    {14, 17, 19, 21, 25, 17, 14}, {4, 12, 4, 4, 4, 4, 14},      {14, 17, 1, 2, 4, 8, 31},
    {31, 2, 4, 2, 1, 17, 14},     {2, 6, 10, 18, 31, 2, 2},     {31, 16, 30, 1, 1, 17, 14},
    {6, 8, 16, 30, 17, 17, 14},   {31, 1, 2, 4, 8, 8, 8},       {14, 17, 17, 14, 17, 17, 14},
    {14, 17, 17, 15, 1, 2, 12},   {14, 17, 17, 31, 17, 17, 17}, {30, 17, 17, 30, 17, 17, 30},
    {14, 17, 16, 16, 16, 17, 14}, {28, 18, 17, 17, 17, 18, 28}, {31, 16, 16, 30, 16, 16, 31},
    {31, 16, 16, 30, 16, 16, 16}, {14, 17, 16, 23, 17, 17, 15}, {17, 17, 17, 31, 17, 17, 17},
    {14, 4, 4, 4, 4, 4, 14},      {7, 2, 2, 2, 2, 18, 12},      {17, 18, 20, 24, 20, 18, 17},
    {16, 16, 16, 16, 16, 16, 31}, {17, 27, 21, 21, 17, 17, 17}, {17, 17, 25, 21, 19, 17, 17},
    {14, 17, 17, 17, 17, 17, 14}, {30, 17, 17, 30, 16, 16, 16}, {14, 17, 17, 17, 21, 18, 13},
    {30, 17, 17, 30, 20, 18, 17}, {15, 16, 16, 14, 1, 1, 30},   {31, 4, 4, 4, 4, 4, 4},
    {17, 17, 17, 17, 17, 17, 14}, {17, 17, 17, 17, 17, 10, 4},  {17, 17, 17, 21, 21, 21, 10},
    {17, 17, 10, 4, 10, 17, 17},  {17, 17, 17, 10, 4, 4, 4},    {31, 1, 2, 4, 8, 16, 31},
    {2, 4, 8, 8, 8, 4, 2},        {8, 4, 2, 2, 2, 4, 8},        {0, 0, 0, 31, 0, 0, 0},
    {0, 0, 0, 0, 0, 12, 12},      {0, 12, 12, 0, 12, 12, 0},    {1, 1, 2, 4, 8, 16, 16},
};
// Requires exactly one glyph per character, leaving out the string's terminating NUL.
static_assert(sizeof kGlyphs / sizeof kGlyphs[0] == sizeof kGlyphChars - 1);

constexpr uint16_t kWhite = 0xFFFF;
constexpr uint16_t kGrey = 0x8410;
constexpr uint16_t kPanel = 0x0008;
constexpr uint16_t kMarked = 0x3A9F;

struct Canvas {
    std::vector<uint16_t> pixels;
    int width = 0;
    int height = 0;
    int scale = 2;  // pixels per font dot: 1 on pictures narrower than 640

    void Fill(int x, int y, int w, int h, uint16_t colour)
    {
        // Drawing is clipped to the canvas, so a rectangle partly outside is cut and one wholly
        // outside draws nothing.
        for (int row = std::max(y, 0); row < std::min(y + h, height); ++row)
            for (int col = std::max(x, 0); col < std::min(x + w, width); ++col)
                pixels[static_cast<size_t>(row) * width + col] = colour;
    }

    void Text(int x, int y, const std::string& text, uint16_t colour)
    {
        for (char c : text) {
            const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
            // A NUL character is excluded because strchr would match the string's terminator.
            // Characters without a glyph still advance the pen, leaving a blank.
            const char* at = c ? std::strchr(kGlyphChars, upper) : nullptr;
            if (at) {
                const uint8_t* glyph = kGlyphs[at - kGlyphChars];
                for (int row = 0; row < 7; ++row)
                    for (int col = 0; col < 5; ++col)
                        if (glyph[row] & (16 >> col))
                            Fill(x + col * scale, y + row * scale, scale, scale, colour);
            }
            // Each character advances by six dots: five for the glyph and one for the gap.
            x += 6 * scale;
        }
    }
};

// The picture the dialog is drawn over: the last one shown, at half
// brightness; empty when nothing is shown on a desktop.
Canvas Backdrop()
{
    Presenter& presenter = ThePresenter();
    // Only the SDL backend with a picture already shown gives a backdrop. Otherwise the canvas is
    // empty, and DrawDialog then draws nothing.
    if (presenter.Backend() != VideoBackendKind::Sdl || presenter.LastWidth() <= 0)
        return {};
    Canvas canvas{presenter.LastFrame(), presenter.LastWidth(), presenter.LastHeight()};
    canvas.scale = canvas.width < 640 ? 1 : 2;
    for (uint16_t& pixel : canvas.pixels)
        pixel = static_cast<uint16_t>((pixel >> 1) & 0x7BEF);
    return canvas;
}

// The layout is in font dots times scale: an 8-dot panel inset, the title at 14, lists from 26,
// items 10 dots high with 6 between lists, and the help line at height − 20. Items stop before
// height − 30.
void DrawDialog(HWND dialog, const std::vector<HWND>& combos, size_t focus, const Canvas& backdrop)
{
    if (backdrop.pixels.empty())
        return;
    Canvas canvas = backdrop;
    const int k = canvas.scale;
    canvas.Fill(8 * k, 8 * k, canvas.width - 16 * k, canvas.height - 16 * k, kPanel);
    int y = 14 * k;
    if (const WindowRecord* record = FindWindowRecord(dialog))
        canvas.Text(14 * k, y, record->title, kWhite);
    y += 12 * k;
    const int last = canvas.height - 30 * k;
    canvas.Text(14 * k, canvas.height - 20 * k, "UP/DOWN CHOOSE  RETURN OK  ESC CANCEL", kGrey);
    for (size_t i = 0; i < combos.size() && y < last; ++i) {
        const WindowRecord* combo = FindWindowRecord(combos[i]);
        if (!combo)
            continue;
        // A long list scrolls so that its selection stays in sight.
        const int count = static_cast<int>(combo->items.size());
        const int rows = std::max(1, (last - y) / (10 * k));
        // The visible window tries to centre the selection. With room for 5 rows in a 20-item
        // list, selection 12 gives first = 10, selection 1 gives 0, and selection 19 is clamped to
        // 15.
        const int first = std::clamp(combo->selection - rows / 2, 0, std::max(0, count - rows));
        for (size_t item = static_cast<size_t>(first); item < combo->items.size() && y < last; ++item) {
            if (static_cast<int>(item) == combo->selection)
                canvas.Fill(12 * k, y - 2 * k, canvas.width - 24 * k, 10 * k, i == focus ? kMarked : kGrey);
            canvas.Text(16 * k, y, combo->items[item].text, kWhite);
            y += 10 * k;
        }
        y += 6 * k;
    }
    Presenter& presenter = ThePresenter();
    presenter.Present(canvas.pixels.data(), canvas.width, canvas.height, canvas.width * 2);
    // The canvas is a local that is freed on return, so the presenter is told to forget the same
    // pointer it was just given.
    presenter.Forget(canvas.pixels.data());
}

bool Ended(HWND dialog)
{
    const WindowRecord* record = FindWindowRecord(dialog);
    // A dialog whose record is gone counts as ended.
    return !record || record->ended;
}

}  // namespace

// A message is posted only when a function key changes state, and with Alt held the SYSKEY forms
// are used. lParam packs the scan code into bits 16–23, a repeat count of 1, and the Alt bit. For
// example, F1 pressed with Alt gives 0x003B0000 | 0x20000000 | 1 = 0x203B0001.
void PostKeyMessages(HWND window)
{
    uint8_t keys[kSourceKeys];
    CurrentInputSource().ReadKeyboard(keys);
    const bool alt = Down(keys, kLeftAlt) || Down(keys, kRightAlt);
    for (const FunctionKey& key : kFunctionKeys) {
        const bool now = Down(keys, key.scanCode);
        if (now == Down(g_keysBefore.data(), key.scanCode))
            continue;
        UINT message = now ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
        const LPARAM info = (static_cast<LPARAM>(key.scanCode) << 16) | (alt ? LPARAM{1} << kAltBit : 0) | 1;
        PostMessageA(window, message, key.virtualKey, info);
    }
    // The whole array is saved, not only the function keys.
    std::copy(keys, keys + kSourceKeys, g_keysBefore.begin());
}

// Returns false, leaving the dialog untouched, when the input source does not answer dialogs.
// Otherwise it loops until the dialog ends or the source stops answering. Keys held when the
// dialog opened are read into before so they do not act.
bool RunDialogByKeys(HWND dialog)
{
    InputSource& input = CurrentInputSource();
    if (!input.AnswersDialogs())
        return false;
    const std::vector<HWND> combos = CombosOf(dialog);
    uint8_t before[kSourceKeys];
    input.ReadKeyboard(before);
    size_t focus = 0;
    const Canvas backdrop = Backdrop();
    while (!Ended(dialog) && input.AnswersDialogs()) {
        PumpEvents();
        if (CloseRequested()) {
            // A request to close the window cancels the dialog.
            PressButton(dialog, IDCANCEL);
            break;
        }
        DrawDialog(dialog, combos, focus, backdrop);
        input.NextPass();
        uint8_t keys[kSourceKeys];
        input.ReadKeyboard(keys);
        // A key acts only on the pass where it goes down, so holding it moves the selection once.
        auto pressed = [&](uint8_t code) { return Down(keys, code) && !Down(before, code); };
        if (!combos.empty()) {
            if (pressed(kKeyUp))
                MoveSelection(dialog, combos[focus], -1);
            if (pressed(kKeyDown))
                MoveSelection(dialog, combos[focus], 1);
            if (pressed(kKeyLeft))
                focus = (focus + combos.size() - 1) % combos.size();
            if (pressed(kKeyRight) || pressed(kKeyTab))
                focus = (focus + 1) % combos.size();
        }
        // If Return and Escape go down in the same pass, Return wins and OK is pressed.
        if (pressed(kKeyReturn))
            PressButton(dialog, IDOK);
        else if (pressed(kKeyEscape))
            PressButton(dialog, IDCANCEL);
        std::copy(keys, keys + kSourceKeys, before);
        // The pause is taken only on the SDL backend.
        if (ThePresenter().Backend() == VideoBackendKind::Sdl)
            std::this_thread::sleep_for(kDialogStep);
    }
    // The keys that closed the dialog are not new to the window afterwards.
    input.ReadKeyboard(g_keysBefore.data());
    return true;
}

}  // namespace host
