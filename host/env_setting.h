#pragma once
// The settings the game reads from its environment. A value the README does
// not name is said on standard error and taken as if the setting were unset.

namespace host {

// A switch: "1" is on; unset, empty or "0" is off; any other value is named
// once ("NAME=value is neither 1 nor 0; ignored") and is off. Read at every
// call, so a setting changed while the process runs is followed.
bool SwitchSetting(const char* name);

// The whole of `text` as a decimal number from `least` to `most`: digits
// only, with no sign or spaces. False (and `out` untouched) otherwise.
bool SettingNumber(const char* text, long least, long most, long* out);

// As SettingNumber for the number at the start of `text`; returns where its
// digits end, or nullptr when there are none or the number is out of range.
const char* LeadingSettingNumber(const char* text, long least, long most, long* out);

}  // namespace host
