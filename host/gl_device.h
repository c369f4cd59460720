// The OpenGL side of the hardware device: one OpenGL ES 3 context made
// through EGL without a window (so it works headless too), and per device
// a framebuffer the size of its render target.
//
// The DirectDraw surfaces stay the truth the rest of the program reads:
// before a draw, a target or Z-buffer whose memory changed since the
// framebuffer last matched it is uploaded; after a draw the surface is
// marked as having pending draws, and any access to its memory (lock, blit,
// flip) first reads the framebuffer back into it (SurfaceState::Settle).
// Textures are uploaded from the surface's decoded texels and kept per
// surface until its contents change.
#pragma once

#include <cstdint>
#include <string>

#include "host/d3d.h"
#include "host/raster.h"

namespace host {

struct DeviceState;
struct SurfaceState;
struct GlFrame;

// False where the build has no OpenGL ES 3 through EGL, where EGL offers no
// display, or with QUARNEL_OPENGL=off. Cheap: no context is made here.
bool OpenGlOffered();

// Makes the context now if it is not made yet: false, with the reason in
// `why`, when none can be made.
bool MakeGlContext(std::string& why);

// The framebuffer for a device drawing into `target`; null when no context
// or framebuffer could be made, with the reason in `why`.
GlFrame* CreateGlFrame(SurfaceState& target, std::string& why);
// Reads back what the frame still holds for its surfaces, then frees it.
void ReleaseGlFrame(GlFrame* frame);

// Draws a triangle list with the device's states; the texture is the
// surface named by the texture handle (null: untextured).
void GlDraw(DeviceState& device, const raster::Setup& setup, SurfaceState* texture,
            const raster::ClipRect& clip, const D3DTLVERTEX* vertices, DWORD count);

// Brings the memory of a surface the frame drew into up to date.
void GlSettle(GlFrame& frame, SurfaceState& surface);
// The surface is going away: its pending draws and textures are dropped.
void GlForgetSurface(SurfaceState& surface);

// Points attributes 0 to 3 of the bound vertex array at the fields of
// D3DTLVERTEX records in the bound array buffer: position (x, y, z, 1/w),
// colour and specular as normalised bytes, texture coordinates.
void SetTlVertexLayout();

// A program of the two shaders in the current context; 0, with the reason
// in `why`, when one does not compile or they do not link.
uint32_t LinkGlProgram(const char* vertexSource, const char* fragmentSource, std::string& why);

// The context's renderer text ("" before a context exists).
std::string GlRenderer();

}  // namespace host
