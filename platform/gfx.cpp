// The 3-D device over OpenGL: enumeration, the off-screen target, clears,
// scenes and presentation.
#include "platform/gfx.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/app.h"
#include "platform/gfx_pipeline.h"
#include "platform/result_codes.h"
#include "platform/sdl_support.h"

namespace platform {

// Builds the device's off-screen framebuffer and moves pixels into and out of it. `create` makes
// the colour and optional depth storage; clears, fills and copies write to it, and `present` and
// `readTarget` read it. These operations make the window's context current and call `flushDraws`
// before touching the target, so queued draws land in the order given. Rectangles count rows from
// the top, so each hand-over to GL turns them over against the target or window height. Failures
// come back as result codes, or as an empty result from `readTarget`.
std::string gfxDeviceDescription(const char* renderer) {
    std::string name = renderer && *renderer ? renderer : "device";
    const std::size_t details = name.find(" (");
    if (details != std::string::npos) name.erase(details);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    // A renderer string that starts with its bracket, such as " (x)", is erased whole, so it ends
    // as "OpenGL device", just like a null or empty one.
    return "OpenGL " + (name.empty() ? std::string("device") : name);
}

std::vector<GfxDeviceInfo> gfxEnumerateDevices(const Window& window) {
    std::vector<GfxDeviceInfo> devices;
    // The GL queries below need a current context; without one the list stays empty.
    if (!window.hasOpenGl() || !window.makeGlCurrent()) return devices;
    GfxDeviceInfo d;
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    d.description = gfxDeviceDescription(renderer);
    d.name = "GL HAL";
    static const char kGuid[16] = {'r', 'o', 'v', 'a', 'n', '-', 'g', 'l',
                                   '-', 'd', 'e', 'v', 'i', 'c', 'e', '1'};
    std::memcpy(d.guid, kGuid, sizeof d.guid);
    d.renderBitDepths = {16, 32};
    d.zBufferDepths = {16, 24, 32};
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    // The limit is capped at 8: 16 units report 8, 4 units report 4.
    d.maxSimultaneousTextures = std::min(units, 8);
    devices.push_back(d);
    return devices;
}

std::vector<GfxTextureFormat> gfxTextureFormats(int bitCount) {
    std::vector<GfxTextureFormat> formats;
    if (bitCount == 16) {
        formats.push_back({16, 0xF800, 0x07E0, 0x001F, 0});
        // These masks cover 0x7FFF, so bit 15 belongs to no channel and the alpha mask is 0.
        formats.push_back({16, 0x7C00, 0x03E0, 0x001F, 0});
        formats.push_back({16, 0x0F00, 0x00F0, 0x000F, 0xF000});
    } else if (bitCount == 32) {
        formats.push_back({32, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000});
    }
    return formats;
}

// Makes no framebuffer or texture itself; `create` fills `gl_` afterwards, because that can fail
// and a constructor has no result code to give.
GfxDevice::GfxDevice(Window& window, int width, int height, int zDepth)
    : window_(window),
      width_(width),
      height_(height),
      zDepth_(zDepth),
      gl_(std::make_unique<Gl>(zDepth != 0)) {}

// Arguments are checked before any GL call. From the construction of `d` on, an early return
// destroys the partly built device, and its destructor deletes whatever objects exist by then.
std::unique_ptr<GfxDevice> GfxDevice::create(Window& window, int width, int height, int zDepth,
                                             uint32_t* result) {
    auto fail = [&](uint32_t code) {
        if (result) *result = code;
        return nullptr;
    };
    if (width <= 0 || height <= 0) return fail(kErrInvalidParams);
    if (zDepth != 0 && zDepth != 16 && zDepth != 24 && zDepth != 32) return fail(kErrInvalidPixelFormat);
    if (!window.hasOpenGl() || !window.makeGlCurrent()) return fail(kErrUnsupported);
    std::unique_ptr<GfxDevice> d(new GfxDevice(window, width, height, zDepth));
    Gl& gl = *d->gl_;
    glGenFramebuffers(1, &gl.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, gl.fbo);
    glGenTextures(1, &gl.colour);
    // Uploads go through a unit of their own, so the texture bindings of the other units stay as
    // they are.
    glActiveTexture(gfxgl::kScratchTextureUnit);
    glBindTexture(GL_TEXTURE_2D, gl.colour);
    // The null pointer reserves storage without filling it; the contents are undefined until
    // something clears or draws.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    // GL's default minifying filter expects mipmaps, and this texture has only level 0.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gl.colour, 0);
    if (zDepth != 0) {
        const GLenum format = zDepth == 16   ? GL_DEPTH_COMPONENT16
                              : zDepth == 24 ? GL_DEPTH_COMPONENT24
                                             : GL_DEPTH_COMPONENT32;
        glGenRenderbuffers(1, &gl.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, gl.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, gl.depth);
    }
    // The check applies to the bound framebuffer, so it must come before the unbinding, which in
    // turn runs on failure too.
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) return fail(kErrOutOfMemory);
    glGenFramebuffers(1, &gl.scratchFbo);
    glGenTextures(1, &gl.scratch);
    // Goes through the public setter so that GL and the device's stored state agree from the
    // start; it also binds the target again.
    d->setViewport(0, 0, width, height, 0.0f, 1.0f);
    if (result) *result = kResultOk;
    return d;
}

// The alive flag falls first, even when GL can no longer be reached, so holders of it stop using
// the device. Objects are then deleted only where their name is nonzero, which also covers a
// device given up halfway through `create`.
GfxDevice::~GfxDevice() {
    *alive_ = false;
    if (window_.destroyed() || !window_.makeGlCurrent()) return;
    Gl& gl = *gl_;
    for (auto& entry : gl.programs)
        if (entry.second.id) glDeleteProgram(entry.second.id);
    if (gl.fillProgram) glDeleteProgram(gl.fillProgram);
    if (gl.keyedProgram) glDeleteProgram(gl.keyedProgram);
    if (gl.keyedVao) glDeleteVertexArrays(1, &gl.keyedVao);
    if (gl.vao) glDeleteVertexArrays(1, &gl.vao);
    if (gl.fillVao) glDeleteVertexArrays(1, &gl.fillVao);
    if (gl.vertexBuffer) glDeleteBuffers(1, &gl.vertexBuffer);
    if (gl.indexBuffer) glDeleteBuffers(1, &gl.indexBuffer);
    // The first name stands for the whole array of samplers.
    if (gl.samplers[0]) glDeleteSamplers(kGfxMaxStages, gl.samplers);
    if (gl.scratch) glDeleteTextures(1, &gl.scratch);
    if (gl.scratchFbo) glDeleteFramebuffers(1, &gl.scratchFbo);
    if (gl.depth) glDeleteRenderbuffers(1, &gl.depth);
    if (gl.colour) glDeleteTextures(1, &gl.colour);
    if (gl.fbo) glDeleteFramebuffers(1, &gl.fbo);
}

uint32_t GfxDevice::beginScene() {
    if (inScene_) return kErrSceneInScene;
    flushDraws();
    // A failure here leaves `inScene_` false, so the caller may try again.
    if (!window_.makeGlCurrent()) return kErrGeneric;
    glBindFramebuffer(GL_FRAMEBUFFER, gl_->fbo);
    // Others may have used the context since the last scene.
    touchedGlState();
    inScene_ = true;
    return kResultOk;
}

uint32_t GfxDevice::endScene() {
    if (!inScene_) return kErrSceneNotInScene;
    // Draws held back during the scene reach the target here at the latest.
    flushDraws();
    inScene_ = false;
    return kResultOk;
}

// The rectangle must lie wholly inside the target; it is refused, not clipped. On a target 640
// wide, x 600 with width 40 passes and width 41 fails.
uint32_t GfxDevice::setViewport(int x, int y, int width, int height, float minZ, float maxZ) {
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > width_ || y + height > height_)
        return kErrInvalidParams;
    if (!window_.makeGlCurrent()) return kErrGeneric;
    // Queued draws belong to the old viewport, so they must go out before GL's changes.
    flushDraws();
    glBindFramebuffer(GL_FRAMEBUFFER, gl_->fbo);
    // Rows count from the top here and from the bottom in GL.
    glViewport(x, height_ - (y + height), width, height);
    glDepthRange(minZ, maxZ);
    // The stored copy keeps rows counted from the top, unlike the values given to GL. The key and
    // dirty marks tell the drawing code that the viewport has changed.
    gl_->state.viewport = GfxViewport{x, y, width, height, minZ, maxZ};
    gl_->stateKey.changed(gfxgl::keyPartBit(gfxgl::kKeyViewport));
    gl_->markDirty(gfxgl::kDirtyViewport);
    return kResultOk;
}

namespace {
// GL wants the lower edge: top 10 and bottom 30 on a target 480 high give y 450 and height 20.
void scissorTopDown(const PixelRect& r, int targetHeight) {
    glScissor(r.left, targetHeight - r.bottom, r.width(), r.height());
}
}  // namespace

uint32_t GfxDevice::clear(const PixelRect* rects, int count, uint32_t flags, uint32_t colour, float z) {
    if ((flags & (kGfxClearTarget | kGfxClearZBuffer)) == 0) return kErrInvalidParams;
    if ((flags & kGfxClearZBuffer) && zDepth_ == 0) return kErrInvalidParams;
    if (!window_.makeGlCurrent()) return kErrGeneric;
    flushDraws();
    glBindFramebuffer(GL_FRAMEBUFFER, gl_->fbo);
    // The masks and scissor set below differ from what the drawing commands last set up.
    touchedGlState();
    GLbitfield mask = 0;
    if (flags & kGfxClearTarget) {
        // Splits 0xAARRGGBB into floats: 0x80FF0000 gives red 1, green and blue 0, and alpha
        // 128/255, about 0.5.
        glClearColor(((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f,
                     (colour & 0xFF) / 255.0f, ((colour >> 24) & 0xFF) / 255.0f);
        // `glClear` obeys the write masks, so a mask left off by an earlier draw would keep the
        // old pixels. The depth mask below is set for the same reason.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & kGfxClearZBuffer) {
        glClearDepth(z);
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (count <= 0 || !rects) {
        // `glClear` ignores the viewport, so the scissor has to confine it. The values read back
        // already count from the bottom and need no turning over.
        GLint vp[4];
        glGetIntegerv(GL_VIEWPORT, vp);
        glEnable(GL_SCISSOR_TEST);
        glScissor(vp[0], vp[1], vp[2], vp[3]);
        if (!discardPixels_) glClear(mask);
    } else {
        glEnable(GL_SCISSOR_TEST);
        for (int i = 0; i < count; ++i) {
            PixelRect r = rects[i];
            // Given rectangles are clipped to the target, not to the viewport.
            r.left = std::max(r.left, 0);
            r.top = std::max(r.top, 0);
            r.right = std::min(r.right, width_);
            r.bottom = std::min(r.bottom, height_);
            // GL rejects a negative scissor size and would keep the previous box, so the clear
            // would hit the wrong area.
            if (r.width() <= 0 || r.height() <= 0) continue;
            scissorTopDown(r, height_);
            if (!discardPixels_) glClear(mask);
        }
    }
    // A scissor left on would also cut later framebuffer blits.
    glDisable(GL_SCISSOR_TEST);
    return kResultOk;
}

uint32_t GfxDevice::fillRect(const PixelRect& rect, uint32_t colour) {
    PixelRect r = rect;
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, width_);
    r.bottom = std::min(r.bottom, height_);
    if (r.width() <= 0 || r.height() <= 0) return kResultOk;
    // Alpha is forced to 255, so 0x00112233 is written as 0xFF112233. The z value goes unused
    // because only the colour flag is passed.
    return clear(&r, 1, kGfxClearTarget, colour | 0xFF000000u, 1.0f);
}

// Clips the copy, converts it to 32-bit pixels in `staging_`, uploads that to the scratch texture,
// then blits it or, when keyed, draws it. A copy clipped to nothing succeeds.
uint32_t GfxDevice::blitFrom(int x, int y, const VideoSurface& source, const PixelRect& sourceRect,
                             bool keyed, const VideoPalette* palette) {
    if (source.format() == PixelFormat::Indexed8 && !palette) return kErrInvalidParams;
    if (keyed && !source.hasColourKey()) return kErrNoColourKey;
    // Clip the copy to the source and the target.
    PixelRect s = sourceRect;
    // Cutting the source's left edge moves the destination by as much: left -4 with x 10 becomes
    // left 0 with x 14.
    if (s.left < 0) x -= s.left, s.left = 0;
    if (s.top < 0) y -= s.top, s.top = 0;
    s.right = std::min(s.right, source.width());
    s.bottom = std::min(s.bottom, source.height());
    // The reverse case: x -5 with left 0 becomes x 0 with left 5, dropping the five columns that
    // fall outside the target.
    if (x < 0) s.left -= x, x = 0;
    if (y < 0) s.top -= y, y = 0;
    // With a target 640 wide, x 630 and left 5, right is at most 15, which leaves 10 columns.
    s.right = std::min(s.right, s.left + (width_ - x));
    s.bottom = std::min(s.bottom, s.top + (height_ - y));
    const int w = s.width(), h = s.height();
    if (w <= 0 || h <= 0) return kResultOk;
    if (!window_.makeGlCurrent()) return kErrGeneric;
    flushDraws();
    // Nothing will be drawn: the picture is neither converted nor sent.
    if (discardPixels_) return kResultOk;
    touchedGlState();
    const int bpp = bytesPerPixel(source.format());
    // Rows are packed without gaps, w pixels each; the upload below relies on that.
    staging_.resize(static_cast<size_t>(w) * h);
    convertToXrgb(
        source.pixels() + static_cast<size_t>(s.top) * source.pitch() + static_cast<size_t>(s.left) * bpp, w,
        h, source.pitch(), source.format(), palette, staging_.data());
    if (keyed) {
        // A key pixel becomes a texel of alpha 0, which the copy leaves out:
        // what the target holds there stays without being read back.
        if (!prepareDrawing()) return kErrGeneric;
        // The key is compared with raw source values, not converted colours, so a palette index
        // that merely shares the key's colour is still copied.
        const uint32_t key = source.colourKey();
        for (int j = 0; j < h; ++j) {
            const uint8_t* row = source.pixels() + static_cast<size_t>(s.top + j) * source.pitch();
            uint32_t* out = staging_.data() + static_cast<size_t>(j) * w;
            for (int i = 0; i < w; ++i) {
                const uint8_t* p = row + static_cast<size_t>(s.left + i) * bpp;
                // Bytes are joined lowest first: 0x1F then 0xF8 gives 0xF81F.
                const uint32_t v = bpp == 1   ? p[0]
                                   : bpp == 2 ? static_cast<uint32_t>(p[0] | (p[1] << 8))
                                              : static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) |
                                                    (uint32_t{p[3]} << 24);
                out[i] = v == key ? 0u : (out[i] | 0xFF000000u);
            }
        }
    }
    Gl& gl = *gl_;
    glActiveTexture(gfxgl::kScratchTextureUnit);
    glBindTexture(GL_TEXTURE_2D, gl.scratch);
    // The scratch texture only grows: pictures of every size share it
    // without storage made anew for each.
    if (gl.scratchW < w || gl.scratchH < h) {
        // Each side grows on its own: 64 × 256 followed by a 128 × 32 picture becomes 128 × 256.
        gl.scratchW = std::max(gl.scratchW, w);
        gl.scratchH = std::max(gl.scratchH, h);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, gl.scratchW, gl.scratchH, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    // Unpack settings belong to the context and may hold other values; these match the gapless
    // staging rows.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Only the top-left w × h texels are replaced; the rest may hold older pictures, so both paths
    // below must read no further.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, staging_.data());
    if (keyed) {
        drawScratchKeyed(x, y, w, h);
        return kResultOk;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gl.scratchFbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gl.scratch, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, gl.fbo);
    // The staging rows are top-first; the blit turns them over into GL's rows.
    if (!discardPixels_)
        glBlitFramebuffer(0, 0, w, h, x, height_ - y, x + w, height_ - (y + h), GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    // This binds both the read and draw sides, so the scratch framebuffer does not stay as the
    // read source.
    glBindFramebuffer(GL_FRAMEBUFFER, gl.fbo);
    return kResultOk;
}

uint32_t GfxDevice::present() {
    if (window_.destroyed() || !window_.makeGlCurrent()) return kErrGeneric;
    flushDraws();
    touchedGlState();
    // The destination is in client pixels with rows from the top, hence the turning over against
    // `ch` in the blit. With `ch` 600, y 20 and height 480, it covers GL rows 100 to 580.
    const Window::Rect dest = window_.logicalToReal();
    const int cw = window_.clientWidth(), ch = window_.clientHeight();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // A scissor would limit both the clear and the blit to the window.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, cw, ch);
    if (!discardPixels_) {
        // Blackens the parts of the window that the scaled picture does not cover.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, gl_->fbo);
        glBlitFramebuffer(0, 0, width_, height_, dest.x, ch - (dest.y + dest.h), dest.x + dest.w, ch - dest.y,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, gl_->fbo);
    // With `keep_` set the picture is composed in the back buffer but not swapped.
    if (!keep_) SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_.nativeWindow()));
    return kResultOk;
}

void GfxDevice::setDiscardPixels(bool on) {
    if (on == discardPixels_) return;
    // The flush runs under the old setting because the flag changes only afterwards. Without a
    // usable window the flag still changes.
    if (!window_.destroyed() && window_.makeGlCurrent()) flushDraws();
    discardPixels_ = on;
}

std::vector<uint32_t> GfxDevice::readTarget() {
    std::vector<uint32_t> out;
    if (window_.destroyed() || !window_.makeGlCurrent()) return out;
    flushDraws();
    std::vector<uint32_t> rows(static_cast<size_t>(width_) * height_);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gl_->fbo);
    // Pixels are four bytes wide, so this alignment adds no padding between rows.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    ++readBacks_;
    glReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
    out.resize(rows.size());
    // GL gives the bottom row first: for a height of 480, output row 0 comes from row 479. The
    // mask drops the alpha byte.
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            out[static_cast<size_t>(y) * width_ + x] =
                rows[static_cast<size_t>(height_ - 1 - y) * width_ + x] & 0xFFFFFF;
    return out;
}

}  // namespace platform
