// Memory surfaces, display modes and the presentation of memory frames.
#include "platform/video.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

#include "platform/app.h"
#include "platform/result_codes.h"
#include "platform/sdl_support.h"

namespace platform {

// Holds frames in ordinary memory, fills and copies them, and shows them in a window. Pixels are
// raw little-endian values in the surface's own format, and rows are pitch_ bytes apart. The
// Presenter uploads a frame to a texture and draws it over the window when its GL program exists;
// otherwise it converts the frame to 32 bits and lets SDL blit it. Both ways place the picture by
// the window's logicalToReal rectangle and clear the rest to black. Indexed frames take their
// colours from a palette passed with the frame, not stored in the surface.
int bytesPerPixel(PixelFormat format) {
    switch (format) {
        case PixelFormat::Indexed8:
            return 1;
        case PixelFormat::Rgb565:
        case PixelFormat::Rgb555:
            return 2;
        case PixelFormat::Xrgb8888:
            return 4;
        default:
            return 0;
    }
}

ChannelMasks channelMasks(PixelFormat format) {
    switch (format) {
        case PixelFormat::Rgb565:
            return {0xF800, 0x07E0, 0x001F, 0};
        case PixelFormat::Rgb555:
            return {0x7C00, 0x03E0, 0x001F, 0};
        case PixelFormat::Xrgb8888:
            return {0xFF0000, 0x00FF00, 0x0000FF, 0};
        default:
            return {};
    }
}

VideoPalette::VideoPalette() {
    // Grey ramp until the program sets its colours.
    for (uint32_t i = 0; i < 256; ++i) entries_[i] = (i << 16) | (i << 8) | i;
}

// Takes three bytes per entry, red first, and stores them as 0x00RRGGBB. Entries past 255 are
// dropped, while a negative first rejects the whole call.
void VideoPalette::setEntries(int first, int count, const uint8_t* rgb) {
    if (!rgb || first < 0) return;
    for (int i = 0; i < count && first + i < 256; ++i, rgb += 3)
        entries_[first + i] = (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
}

// The same limits as setEntries, but four bytes per entry with blue first; the fourth byte is
// ignored.
void VideoPalette::setQuads(int first, int count, const uint8_t* bgrx) {
    if (!bgrx || first < 0) return;
    for (int i = 0; i < count && first + i < 256; ++i, bgrx += 4)
        entries_[first + i] = (uint32_t{bgrx[2]} << 16) | (uint32_t{bgrx[1]} << 8) | bgrx[0];
}

namespace {

// The sizes offered besides the desktop's own; a full-screen "mode" is the
// desktop scaled, so any of them can be shown.
constexpr int kModeSizes[][2] = {{320, 200},   {320, 240},   {400, 300},   {512, 384},   {640, 400},
                                 {640, 480},   {800, 600},   {1024, 768},  {1152, 864},  {1280, 720},
                                 {1280, 960},  {1280, 1024}, {1366, 768},  {1600, 900},  {1600, 1200},
                                 {1680, 1050}, {1920, 1080}, {1920, 1200}, {2560, 1440}, {3840, 2160}};
constexpr int kModeDepths[] = {8, 16, 32};
// A fixed 256 MiB given as the answer to both memory queries; nothing is measured.
constexpr uint64_t kVideoMemoryBytes = 256ull << 20;

}  // namespace

DisplayMode desktopMode() {
    // The answer when SDL has no usable desktop. The depth stays 32 even when SDL supplies the
    // size.
    DisplayMode m{1024, 768, 32};
    if (sdl::acquireVideo()) {
        SDL_DisplayMode d;
        if (SDL_GetDesktopDisplayMode(0, &d) == 0 && d.w > 0 && d.h > 0) {
            m.width = d.w;
            m.height = d.h;
        }
        // Balances the successful acquire only; a failed acquire is not released.
        sdl::releaseVideo();
    }
    return m;
}

std::vector<DisplayMode> displayModes() {
    const DisplayMode desk = desktopMode();
    std::vector<DisplayMode> modes;
    for (const auto& s : kModeSizes) {
        // Both sides have to fit. A 1024 × 768 desktop keeps eight sizes, which gives 24 modes at
        // three depths.
        if (s[0] > desk.width || s[1] > desk.height) continue;
        for (int bits : kModeDepths) modes.push_back({s[0], s[1], bits});
    }
    bool haveDesk = false;
    for (const auto& m : modes)
        if (m.width == desk.width && m.height == desk.height) haveDesk = true;
    // A desktop size outside the table, such as 1440 × 900, is appended at the same three depths,
    // so the desktop's own size is always offered.
    if (!haveDesk)
        for (int bits : kModeDepths) modes.push_back({desk.width, desk.height, bits});
    return modes;
}

uint64_t availableVideoMemory() {
    return kVideoMemoryBytes;
}
uint64_t availableTextureMemory() {
    return kVideoMemoryBytes;
}

VideoSurface::VideoSurface(int width, int height, PixelFormat format)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), format_(format) {
    // Rows start on 4-byte boundaries, as display memory rows do.
    pitch_ = (width_ * bytesPerPixel(format_) + 3) & ~3;
    // Starts zeroed. The factors are widened before multiplying so that the product is not
    // computed in int. A 3-pixel Rgb565 row needs 6 bytes and gets a pitch of 8.
    pixels_.assign(static_cast<size_t>(pitch_) * static_cast<size_t>(height_), 0);
}

uint8_t* VideoSurface::lock(int* pitch) {
    // Locks are counted, so two locks need two unlocks. The count does not keep fill or blit from
    // changing the pixels meanwhile.
    ++locks_;
    if (pitch) *pitch = pitch_;
    return pixels_.data();
}

uint32_t VideoSurface::unlock() {
    if (locks_ == 0) return kErrNotLocked;
    --locks_;
    return kResultOk;
}

// The key is a raw pixel value in this surface's format. It matters when this surface is the
// source of a keyed blit, not the destination.
void VideoSurface::setColourKey(uint32_t key) {
    hasKey_ = true;
    key_ = key;
}
void VideoSurface::clearColourKey() {
    hasKey_ = false;
}

namespace {

uint32_t readPixel(const uint8_t* p, int bpp) {
    switch (bpp) {
        case 1:
            return p[0];
        case 2:
            return static_cast<uint32_t>(p[0] | (p[1] << 8));
        default:
            // The top byte is widened to unsigned before the shift, since shifting a value of 128
            // or more by 24 would not fit an int.
            return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) | (uint32_t{p[3]} << 24);
    }
}

void writePixel(uint8_t* p, int bpp, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    if (bpp >= 2) p[1] = static_cast<uint8_t>(v >> 8);
    if (bpp == 4) {
        p[2] = static_cast<uint8_t>(v >> 16);
        p[3] = static_cast<uint8_t>(v >> 24);
    }
}

// Clips `r` to 0..w, 0..h; false when nothing is left.
bool clipRect(PixelRect& r, int w, int h) {
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, w);
    r.bottom = std::min(r.bottom, h);
    // Right and bottom are exclusive, so equal edges mean an empty rectangle.
    return r.left < r.right && r.top < r.bottom;
}

}  // namespace

uint32_t VideoSurface::fill(const PixelRect& rect, uint32_t raw) {
    PixelRect r = rect;
    // A rectangle wholly outside, or empty, counts as success with nothing drawn.
    if (!clipRect(r, width_, height_)) return kResultOk;
    const int bpp = bytesPerPixel(format_);
    for (int y = r.top; y < r.bottom; ++y) {
        uint8_t* row = pixels_.data() + static_cast<size_t>(y) * pitch_;
        if (bpp == 1) {
            std::memset(row + r.left, static_cast<int>(raw & 0xFF), static_cast<size_t>(r.width()));
        } else {
            for (int x = r.left; x < r.right; ++x) writePixel(row + x * bpp, bpp, raw);
        }
    }
    return kResultOk;
}

uint32_t VideoSurface::blit(int x, int y, const VideoSurface& source, const PixelRect& sourceRect,
                            bool keyed) {
    if (source.format_ != format_) return kErrInvalidPixelFormat;
    if (keyed && !source.hasKey_) return kErrNoColourKey;
    PixelRect s = sourceRect;
    // Clip against the source, moving the destination with it.
    if (s.left < 0) {
        // s.left is negative, so this moves x to the right: left -2 with x 5 becomes left 0 with x
        // 7, and the visible pixels keep their place.
        x -= s.left;
        s.left = 0;
    }
    if (s.top < 0) {
        y -= s.top;
        s.top = 0;
    }
    s.right = std::min(s.right, source.width_);
    s.bottom = std::min(s.bottom, source.height_);
    // Then against the destination.
    if (x < 0) {
        // The columns that would land left of the destination are skipped in the source: x -3
        // moves s.left on by 3.
        s.left -= x;
        x = 0;
    }
    if (y < 0) {
        s.top -= y;
        y = 0;
    }
    // Has to follow the shifts above, as it uses the final s.left and x. With width 8, x 5 and
    // s.left 0, at most 3 columns remain; an x at or past the right edge leaves an empty range,
    // caught below.
    s.right = std::min(s.right, s.left + (width_ - x));
    s.bottom = std::min(s.bottom, s.top + (height_ - y));
    if (s.left >= s.right || s.top >= s.bottom) return kResultOk;
    const int bpp = bytesPerPixel(format_);
    const size_t rowBytes = static_cast<size_t>(s.width()) * bpp;
    for (int j = 0; j < s.height(); ++j) {
        const uint8_t* src = source.pixels_.data() + static_cast<size_t>(s.top + j) * source.pitch_ +
                             static_cast<size_t>(s.left) * bpp;
        uint8_t* dst = pixels_.data() + static_cast<size_t>(y + j) * pitch_ + static_cast<size_t>(x) * bpp;
        if (!keyed) {
            // memmove rather than memcpy, because the two row spans can overlap when a surface is
            // copied onto itself.
            std::memmove(dst, src, rowBytes);
            continue;
        }
        for (int i = 0; i < s.width(); ++i) {
            uint32_t v = readPixel(src + i * bpp, bpp);
            // Pixels equal to the key leave the destination as it was. At 32 bits the comparison
            // includes the unused top byte.
            if (v != source.key_) writePixel(dst + i * bpp, bpp, v);
        }
    }
    return kResultOk;
}

namespace {

// n-bit channel to 8 bits, rounded as GL expands normalised channels.
constexpr uint32_t expand(uint32_t v, uint32_t maxValue) {
    // Adding half the maximum rounds to nearest: 16 of 31 gives (4080 + 15) / 31 = 132, and a full
    // channel gives exactly 255.
    return (v * 255 + maxValue / 2) / maxValue;
}

// One lookup per possible 16-bit pixel, which replaces three divisions per pixel during
// conversion. The two tables take 512 KiB together.
struct SixteenBitTables {
    std::array<uint32_t, 65536> from565;
    std::array<uint32_t, 65536> from555;
    SixteenBitTables() {
        for (uint32_t p = 0; p < 65536; ++p) {
            from565[p] = (expand(p >> 11, 31) << 16) | (expand((p >> 5) & 63, 63) << 8) | expand(p & 31, 31);
            // The mask after the shift by 10 drops bit 15, so 0x7C00 and 0xFC00 both give pure
            // red.
            from555[p] =
                (expand((p >> 10) & 31, 31) << 16) | (expand((p >> 5) & 31, 31) << 8) | expand(p & 31, 31);
        }
    }
};

const SixteenBitTables& sixteenBitTables() {
    // Built on the first call, so a program that never converts a 16-bit frame in software does
    // not pay for it. Initialisation of a local static is thread-safe.
    static const SixteenBitTables tables;
    return tables;
}

}  // namespace

// The output is tightly packed, so out needs room for width × height values. The palette is read
// for Indexed8 only and must not be null then; present checks this beforehand.
void convertToXrgb(const uint8_t* pixels, int width, int height, int pitch, PixelFormat format,
                   const VideoPalette* palette, uint32_t* out) {
    for (int y = 0; y < height; ++y) {
        // Input rows advance by pitch in bytes, output rows by width in pixels, so row padding is
        // not copied.
        const uint8_t* row = pixels + static_cast<size_t>(y) * pitch;
        uint32_t* o = out + static_cast<size_t>(y) * width;
        switch (format) {
            case PixelFormat::Indexed8: {
                const auto& e = palette->entries();
                for (int x = 0; x < width; ++x) o[x] = e[row[x]];
                break;
            }
            case PixelFormat::Rgb565:
            case PixelFormat::Rgb555: {
                const auto& t =
                    format == PixelFormat::Rgb565 ? sixteenBitTables().from565 : sixteenBitTables().from555;
                for (int x = 0; x < width; ++x) o[x] = t[row[2 * x] | (row[2 * x + 1] << 8)];
                break;
            }
            case PixelFormat::Xrgb8888:
                // The fourth byte is dropped, leaving the top eight bits of the result zero.
                for (int x = 0; x < width; ++x)
                    o[x] = static_cast<uint32_t>(row[4 * x] | (row[4 * x + 1] << 8) | (row[4 * x + 2] << 16));
                break;
            default:
                std::memset(o, 0, static_cast<size_t>(width) * 4);
                break;
        }
    }
}

// The GL objects that draw a frame texture onto the window.
struct Presenter::Gl {
    GLuint program = 0, vao = 0, texture = 0;
    // Size of the texture storage now allocated. Zero differs from any valid frame size, so the
    // first present allocates it.
    int texW = 0, texH = 0;
};

namespace {

GLuint compileShader(GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Returns 0 after deleting the failed object, so the caller has only non-zero names to
        // clean up.
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// A full-window strip from the vertex index; the texture's first row is the
// picture's top row.
const char* kVertexShader = R"(#version 330 core
out vec2 uv;
void main() {
    vec2 p = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    uv = vec2(p.x, 1.0 - p.y);
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
})";
// Writes alpha as 1 whatever the texture holds, so the unused bits of a frame cannot affect the
// result.
const char* kFragmentShader = R"(#version 330 core
in vec2 uv;
out vec4 colour;
uniform sampler2D frame;
void main() { colour = vec4(texture(frame, uv).rgb, 1.0); })";

bool buildGl(Presenter::Gl& gl) {
    GLuint vs = compileShader(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = compileShader(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    gl.program = glCreateProgram();
    glAttachShader(gl.program, vs);
    glAttachShader(gl.program, fs);
    glLinkProgram(gl.program);
    // The program keeps attached shaders alive; these calls only mark them for deletion along with
    // it.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(gl.program, GL_LINK_STATUS, &ok);
    if (!ok) return false;
    // Stays without attributes, as the vertex shader works from gl_VertexID, but a core profile
    // refuses to draw with no vertex array bound.
    glGenVertexArrays(1, &gl.vao);
    glGenTextures(1, &gl.texture);
    glBindTexture(GL_TEXTURE_2D, gl.texture);
    // The default minifying filter expects mipmaps. Only level 0 is ever filled, so the texture
    // would otherwise be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

}  // namespace

Presenter::Presenter(Window& window) : window_(window) {
    if (window_.hasOpenGl() && window_.makeGlCurrent()) {
        gl_ = std::make_unique<Gl>();
        if (!buildGl(*gl_)) sdl::setError("the presentation shaders do not build");
    }
}

Presenter::~Presenter() {
    // GL names can be deleted only while their context is current. The window is held by reference
    // and has to outlive the Presenter, even if it has already been destroyed in the system.
    if (gl_ && !window_.destroyed() && window_.makeGlCurrent()) {
        if (gl_->texture) glDeleteTextures(1, &gl_->texture);
        if (gl_->vao) glDeleteVertexArrays(1, &gl_->vao);
        if (gl_->program) glDeleteProgram(gl_->program);
    }
}

uint32_t Presenter::present(const VideoSurface& frame, const VideoPalette* palette) {
    return present(frame.pixels(), frame.width(), frame.height(), frame.pitch(), frame.format(), palette);
}

uint32_t Presenter::present(const uint8_t* pixels, int width, int height, int pitch, PixelFormat format,
                            const VideoPalette* palette) {
    const int bpp = bytesPerPixel(format);
    // A pitch below width × bpp would make rows overlap and the last one run past the pixels.
    // Unknown formats have bpp 0 and stop here too.
    if (!pixels || width <= 0 || height <= 0 || bpp == 0 || pitch < width * bpp ||
        (format == PixelFormat::Indexed8 && !palette))
        return kErrInvalidParams;
    if (window_.destroyed()) return kErrGeneric;
    const Window::Rect dest = window_.logicalToReal();
    if (gl_ && gl_->program) {
        if (!window_.makeGlCurrent()) return kErrGeneric;
        // Other GL code may have left its own framebuffer bound; 0 is the window.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glBindTexture(GL_TEXTURE_2D, gl_->texture);
        // Storage is replaced only when the size changes. The format does not matter, as the
        // texture is RGBA8 for whatever is uploaded.
        if (gl_->texW != width || gl_->texH != height) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
            gl_->texW = width;
            gl_->texH = height;
        }
        // 16- and 32-bit frames go up as they are; GL unpacks them.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        switch (format) {
            case PixelFormat::Rgb565:
                // Row length is counted in pixels, so the byte pitch is halved: a 3-pixel row with
                // pitch 8 gives 4, and GL skips the padding pixel.
                glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch / 2);
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGB, GL_UNSIGNED_SHORT_5_6_5,
                                pixels);
                break;
            case PixelFormat::Rgb555:
                glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch / 2);
                // The reversed layout with BGRA puts blue in the low five bits and red in bits 10
                // to 14, as the Rgb555 masks do; bit 15 lands in alpha, which the shader ignores.
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV,
                                pixels);
                break;
            case PixelFormat::Xrgb8888:
                glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch / 4);
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
                break;
            default:
                // Indexed frames arrive here, since GL cannot apply the palette during upload. The
                // staging rows have no padding, so their row length is the width.
                staging_.resize(static_cast<size_t>(width) * height);
                convertToXrgb(pixels, width, height, pitch, format, palette, staging_.data());
                glPixelStorei(GL_UNPACK_ROW_LENGTH, width);
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE,
                                staging_.data());
                break;
        }
        // Back to the GL default, or later texture uploads by other code would step through their
        // rows with this frame's length.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        const int ch = window_.clientHeight();
        // State left by other drawing could hide the picture. The scissor test would also limit
        // the clear and leave old pixels in the bars.
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glViewport(0, 0, window_.clientWidth(), ch);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // GL counts from the bottom edge while dest counts from the top. With a client height of
        // 48, a picture at y 0 and 24 high gets 48 - 24 = 24, the upper half.
        glViewport(dest.x, ch - (dest.y + dest.h), dest.w, dest.h);
        glUseProgram(gl_->program);
        glActiveTexture(GL_TEXTURE0);
        glUniform1i(glGetUniformLocation(gl_->program, "frame"), 0);
        glBindVertexArray(gl_->vao);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glBindVertexArray(0);
        glUseProgram(0);
        // With keep_ set the frame stays in the back buffer for readBackBuffer and does not reach
        // the screen.
        if (!keep_) SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_.nativeWindow()));
        return kResultOk;
    }
    // No GL: SDL's window surface takes the converted frame.
    SDL_Window* w = static_cast<SDL_Window*>(window_.nativeWindow());
    // Fetched anew for each frame, because SDL invalidates the window surface when the window is
    // resized. SDL owns it, so it is not freed here.
    SDL_Surface* target = SDL_GetWindowSurface(w);
    if (!target) {
        sdl::setError(SDL_GetError());
        return kErrGeneric;
    }
    staging_.resize(static_cast<size_t>(width) * height);
    convertToXrgb(pixels, width, height, pitch, format, palette, staging_.data());
    // Borrows the staging pixels without copying, so staging_ must not be resized until src is
    // freed.
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(staging_.data(), width, height, 32, width * 4,
                                                          SDL_PIXELFORMAT_XRGB8888);
    if (!src) return kErrOutOfMemory;
    // Blackens whatever lies outside the picture, like the clear on the GL path.
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    SDL_Rect d{dest.x, dest.y, dest.w, dest.h};
    // A plain blit ignores the width and height of d, so it serves only when the sizes already
    // match.
    int rc = (dest.w == width && dest.h == height) ? SDL_BlitSurface(src, nullptr, target, &d)
                                                   : SDL_BlitScaled(src, nullptr, target, &d);
    // Freed before rc is checked, so that a failed blit does not leak it.
    SDL_FreeSurface(src);
    if (rc != 0) return kErrGeneric;
    if (!keep_) SDL_UpdateWindowSurface(w);
    return kResultOk;
}

std::vector<uint32_t> Presenter::readBackBuffer(int* width, int* height) const {
    std::vector<uint32_t> out;
    int w = window_.clientWidth(), h = window_.clientHeight();
    // A failure gives an empty vector and leaves width and height unwritten, so callers have to
    // check the result before using them.
    if (window_.destroyed() || w <= 0 || h <= 0) return out;
    if (gl_ && gl_->program) {
        if (!window_.makeGlCurrent()) return out;
        std::vector<uint32_t> rows(static_cast<size_t>(w) * h);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        // This packing yields 0xAARRGGBB integers whatever the byte order of the machine.
        glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
        out.resize(rows.size());
        // GL returns the bottom row first, so rows are reversed: at height 48, output row 0 comes
        // from row 47. The mask removes alpha.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                out[static_cast<size_t>(y) * w + x] = rows[static_cast<size_t>(h - 1 - y) * w + x] & 0xFFFFFF;
    } else {
        SDL_Surface* s = SDL_GetWindowSurface(static_cast<SDL_Window*>(window_.nativeWindow()));
        if (!s) return out;
        // The surface's own size replaces the client size, because the copy below reads exactly
        // that many pixels from it.
        w = s->w;
        h = s->h;
        out.resize(static_cast<size_t>(w) * h);
        SDL_ConvertPixels(w, h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_XRGB8888, out.data(),
                          w * 4);
        for (auto& p : out) p &= 0xFFFFFF;
    }
    if (width) *width = w;
    if (height) *height = h;
    return out;
}

}  // namespace platform
