/*
 * Checks how DirectDraw and Direct3D error codes are named. GetDDErrorString writes a known code's
 * name, or "Unknown Error #" with a decimal number, into the caller's buffer and returns 1; a null
 * buffer or a zero size returns 0 and leaves the buffer as it was. FormatDDError puts "DD/D3D
 * Error = " and the name before a printf-style message, and returns null for DD_OK.
 */
#include "render/dd_error_text.h"

#include <gtest/gtest.h>

#include <string>

#include "host/d3d.h"
#include "host/ddraw.h"
#include "render/d3d_window.h"

namespace {

std::string NameOf(HRESULT code)
{
    // 64 bytes holds every name in the table below.
    char buffer[64];
    EXPECT_EQ(GetDDErrorString(code, buffer, sizeof(buffer)), 1);
    return buffer;
}

TEST(DDErrorText, CodesGiveTheirNamesAndOthersTheirNumber)
{
    const struct {
        HRESULT code;
        const char* name;
    } cases[] = {
        {DD_OK, "DD_OK"},
        {DDERR_ALREADYINITIALIZED, "DDERR_ALREADYINITIALIZED"},
        {DDERR_GENERIC, "DDERR_GENERIC"},
        {DDERR_SURFACELOST, "DDERR_SURFACELOST"},
        {DDERR_XALIGN, "DDERR_XALIGN"},
        {D3DERR_BADMAJORVERSION, "D3DERR_BADMAJORVERSION"},
        {D3DERR_MAXTRIX_GETDATA_FAILED, "D3DERR_MAXTRIX_GETDATA_FAILED"},
        {D3DERR_VIEWPORTHASNODEVICE, "D3DERR_VIEWPORTHASNODEVICE"},
        {APPERR_GENERIC, "APPERR_GENERIC"},
        {APPERR_NOT_INITIALIZED, "APPERR_NOT_INITIALIZED"},
        {APPERR_OUTOFMEMORY, "Unknown Error #10004"},  // 0x2714
        {MakeHresult(0x1234ABCD), "Unknown Error #43981"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameOf(c.code), c.name) << c.name;
}

TEST(DDErrorText, TheBufferBoundsTheName)
{
    char buffer[8] = "xxxxxxx";
    EXPECT_EQ(GetDDErrorString(DDERR_SURFACELOST, nullptr, 8), 0);
    EXPECT_EQ(GetDDErrorString(DDERR_SURFACELOST, buffer, 0), 0);
    EXPECT_STREQ(buffer, "xxxxxxx");
    // A 6-byte buffer takes five characters and the terminator, so the name is cut to DDERR and
    // still counts as written.
    EXPECT_EQ(GetDDErrorString(DDERR_SURFACELOST, buffer, 6), 1);
    EXPECT_STREQ(buffer, "DDERR");
}

TEST(DDErrorText, AFormattedErrorNamesItsCodeThenTheCallersTextWithinItsBuffer)
{
    EXPECT_EQ(FormatDDError(DD_OK, "%s", "ignored"), nullptr);
    EXPECT_STREQ(FormatDDError(DDERR_NOTFOUND, "mode %dx%d\n", 640, 480),
                 "DD/D3D Error = DDERR_NOTFOUND\r\nmode 640x480\n");
    const std::string longText(400, 'a');
    const char* text = FormatDDError(DDERR_GENERIC, "%s", longText.c_str());
    ASSERT_NE(text, nullptr);
    // The 400-character text is cut so the whole message is 259 characters, however long the
    // caller's text.
    EXPECT_EQ(std::string(text).size(), 259u);
}

}  // namespace
