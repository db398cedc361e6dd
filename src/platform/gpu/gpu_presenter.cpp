// Draws a scene through OpenGL 3.3: one vertex buffer for the frame, one draw call for each quad.
#include <shader_sources.h>

#include <bit>

#include "base/log.h"
#include "gfx/compositor.h"
#include "gfx/pixel.h"
#include "platform/frame_dump.h"
#include "platform/gpu/draw_batches.h"
#include "platform/gpu/kept_picture.h"
#include "platform/gpu/texture_cache.h"
#include "platform/presenter.h"
#include "platform/presenter_choice.h"
#include "platform/sdl_library.h"

namespace tova {
namespace {

constexpr size_t kFirstVertexCapacity = 4096;

struct ColorBlend {
  GLenum source;
  GLenum destination;
  GLenum operation = GL_FUNC_ADD;
};

// By draw mode, up to the copy, which does not blend.
constexpr ColorBlend kBlends[] = {
    {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},      // normal
    {GL_SRC_ALPHA, GL_ONE},                      // additive
    {GL_ZERO, GL_SRC_COLOR},                     // multiply
    {GL_ZERO, GL_DST_COLOR},                     // square
    {GL_ZERO, GL_SRC_COLOR},                     // modulate
    {GL_ONE_MINUS_DST_COLOR, GL_ONE},            // screen
    {GL_ONE, GL_ONE, GL_MIN},                    // darken
    {GL_ONE, GL_ONE, GL_MAX},                    // lighten
    {GL_ONE, GL_ONE},                            // add
    {GL_ONE, GL_ONE, GL_FUNC_REVERSE_SUBTRACT},  // subtract
};
static_assert(std::size(kBlends) == draw_mode::kCopy);

void select_blend(u32 mode) {
  if (mode == draw_mode::kCopy) return glDisable(GL_BLEND);
  glEnable(GL_BLEND);
  glBlendFunc(kBlends[mode].source, kBlends[mode].destination);
  glBlendEquation(kBlends[mode].operation);
}

void describe_vertices() {
  const auto attribute = [](GLuint location, GLint floats, size_t offset) {
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, floats, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offset));
  };
  attribute(0, 2, offsetof(Vertex, position));
  attribute(1, 2, offsetof(Vertex, uv));
  attribute(2, 4, offsetof(Vertex, color));
}

// A channel of the clear colour as the software compositor gives it, rounded to a byte here once.
// Drivers turn a clear colour into bytes in more ways than one: Mesa's software rasteriser rounds
// a clear of the whole picture and truncates one of a part of it. A quarter of a level above the
// byte gives that byte either way.
float clear_level(double channel) {
  return (static_cast<float>(round_to_byte(channel * 255)) + 0.25f) / 255;
}

// Clears the part of the picture that is drawn again, and confines drawing to it. The picture's
// alpha is 1 and stays so, as the window's must.
void begin_drawing(Vec2i origin, PixelSize picture, PixelRect part, const ClearColor& color) {
  glEnable(GL_SCISSOR_TEST);
  glScissor(origin.x + part.left, origin.y + static_cast<GLint>(picture.height) - part.bottom,
            static_cast<GLsizei>(part.width()), static_cast<GLsizei>(part.height()));
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(clear_level(color.r), clear_level(color.g), clear_level(color.b), 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
}

// The OpenGL that the system offers a window, as "4.6 Mesa 23.1 on llvmpipe", or none when it makes
// no context at all.
std::optional<std::string> offered_opengl(SDL_Window* window) {
  SDL_GL_ResetAttributes();
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (context == nullptr) return std::nullopt;
  const bool found = static_cast<bool>(load_gl());
  const auto text = [found](GLenum name) {
    const auto* chars = found ? reinterpret_cast<const char*>(glGetString(name)) : nullptr;
    return std::string(chars != nullptr ? chars : "?");
  };
  std::string offered = text(GL_VERSION) + " on " + text(GL_RENDERER);
  SDL_GL_DeleteContext(context);
  return offered;
}

// Why no context of the version that the shaders need could be made. SDL's own error may then be
// one of an earlier call: on Windows it names whatever system error was left behind.
std::string why_no_context(SDL_Window* window) {
  const std::string sdl_error = SDL_GetError();
  if (const std::optional<std::string> offered = offered_opengl(window)) {
    return fmt::format("the system's OpenGL is {}, which lacks the 3.3 core profile", *offered);
  }
  return fmt::format("the system's OpenGL makes no context for the window ({})", sdl_error);
}

Result<> check_for_error() {
  const GLenum error = glGetError();
  if (error != GL_NO_ERROR) return fail("OpenGL error 0x{:04X}", error);
  return {};
}

class GpuPresenter final : public Presenter {
 public:
  GpuPresenter(Window& window, ClearColor fallback) : window_(window), fallback_(fallback) {}

  // The renderer's name.
  Result<std::string> open_context() {
    context_.reset(SDL_GL_CreateContext(window_.handle()));
    if (!context_) return fail("no compatible GPU adapter: {}", why_no_context(window_.handle()));
    TOVA_TRY(load_gl());
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return std::string(renderer ? renderer : "");
  }

  Result<> start(std::string_view renderer) {
    if (const Result<> built = build_pipeline(); !built) {
      return fail("GPU device request failed: {}", built.error());
    }
    SDL_GL_SetSwapInterval(1);
    const PixelSize size = window_.drawing_viewport().window;
    TOVA_INFO("qel_vm::renderer::gpu", "drawing with {}, RGB8, {}x{}", renderer, size.width,
              size.height);
    return {};
  }

  Result<> present(const SceneFrame& frame, const Viewport& viewport) override {
    if (viewport.area.empty()) return {};
    SceneFrame scene = capture_scene_texture(frame);
    if (!scene.clear_color.is_finite()) scene.clear_color = fallback_;
    draw_gpu_frame(std::move(scene), viewport);
    SDL_GL_SwapWindow(window_.handle());
    if (const Result<> drawn = check_for_error(); !drawn) {
      return fail("GPU renderer failed: {}", drawn.error());
    }
    return {};
  }

  RgbaImage dump_picture(const SceneFrame& frame) const override {
    return rasterize_frame(frame, false);
  }

  Result<> write_one_shot_dump(const Path& path, const SceneFrame& frame) const override {
    TOVA_TRY(write_frame_dump_png(path, dump_picture(frame)));
    TOVA_INFO(kRendererLog, "wrote renderer frame dump to {}", path_to_utf8(path));
    return {};
  }

 private:
  Result<> build_pipeline() {
    if (gl_version() < 33) {
      return fail("the system's OpenGL is {}, older than 3.3",
                  reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    }
    sprite_program_ = TOVA_TRY(GlObject::program(shaders::kSpriteVert, shaders::kSpriteFrag));
    raster_program_ = TOVA_TRY(GlObject::program(shaders::kRasterVert, shaders::kRasterFrag));
    nearest_ = GlObject::sampler(GL_NEAREST);
    linear_ = GlObject::sampler(GL_LINEAR);
    white_ = GlObject::texture();
    upload_new_pixels({1, 1, SharedPixels(Bytes(kBytesPerPixel, 0xFF))});

    // These stay bound for good.
    vertex_array_ = GlObject::vertex_array();
    glBindVertexArray(vertex_array_.name());
    vertices_ = GlObject::buffer();
    glBindBuffer(GL_ARRAY_BUFFER, vertices_.name());
    describe_vertices();
    raster_uniforms_ = GlObject::buffer();
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, raster_uniforms_.name());
    set_raster_uniforms({});

    glDisable(GL_DITHER);
    return check_for_error();
  }

  // Draws only what changed since the frame before, unless the picture kept of that was lost, and
  // then what lies over the picture.
  void draw_gpu_frame(SceneFrame scene, const Viewport& viewport) {
    const PixelSize size = viewport.size();
    const bool kept = picture_.resize(size) && drawn_;
    const TextureChanges changes = textures_.update(scene);
    const size_t overlay =
        picture_.is_kept() ? first_overlay_command(scene) : scene.commands.size();
    std::optional<SceneFrame> beneath;
    if (overlay < scene.commands.size()) {
      beneath = scene;
      beneath->commands.resize(overlay);
    }
    const SceneFrame& kept_scene = beneath ? *beneath : scene;
    const PixelRect part =
        kept ? frame_damage(*drawn_, kept_scene, changes, size) : PixelRect::whole(size);
    DrawBatches list;
    if (!part.empty() || beneath) {
      list = build_draw_batches(scene, size, [&](SceneTextureId id) -> std::optional<PixelSize> {
        const TextureCache::Entry* entry = textures_.find(id);
        if (!entry) return std::nullopt;
        return PixelSize{entry->image.width, entry->image.height};
      });
      upload_vertices(list.vertices);
    }
    const std::span<const DrawBatch> batches = list.batches;
    const auto over = static_cast<size_t>(
        std::find_if(batches.begin(), batches.end(),
                     [&](const DrawBatch& batch) { return batch.command >= overlay; }) -
        batches.begin());
    if (!part.empty()) {
      begin_drawing(picture_.bind(viewport), size, part, scene.clear_color);
      for (const DrawBatch& batch : batches.first(over)) draw_batch(batch);
    }
    picture_.show(viewport);
    if (over < batches.size()) {
      picture_.draw_over(viewport);
      for (const DrawBatch& batch : batches.subspan(over)) draw_batch(batch);
    }
    if (!picture_.is_kept()) {
      drawn_.reset();
    } else {
      drawn_ = beneath ? std::move(*beneath) : std::move(scene);
    }
  }

  // Asking for the storage anew lets the driver keep the old while the last frame still reads it.
  void upload_vertices(std::span<const Vertex> vertices) {
    vertex_capacity_ = std::max(vertex_capacity_, std::bit_ceil(vertices.size()));
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertex_capacity_ * sizeof(Vertex)),
                 nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices.size_bytes()),
                    vertices.data());
  }

  static void set_raster_uniforms(const RasterUniforms& uniforms) {
    glBufferData(GL_UNIFORM_BUFFER, sizeof uniforms, &uniforms, GL_STREAM_DRAW);
  }

  void draw_batch(const DrawBatch& batch) {
    const GlObject& texture =
        batch.kind == DrawBatch::Solid ? white_ : textures_.find(batch.texture)->texture;
    glUseProgram((batch.raster ? raster_program_ : sprite_program_).name());
    if (batch.raster) set_raster_uniforms(*batch.raster);
    select_blend(batch.mode);
    glBindTexture(GL_TEXTURE_2D, texture.name());
    glBindSampler(0, (batch.kind == DrawBatch::Linear ? linear_ : nearest_).name());
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(batch.first_vertex), kVerticesPerQuad);
  }

  Window& window_;
  ClearColor fallback_;

  // Stands before the objects, so as to outlive them.
  std::unique_ptr<void, decltype(SDL_GL_DeleteContext)> context_{nullptr, SDL_GL_DeleteContext};
  GlObject sprite_program_;
  GlObject raster_program_;
  GlObject nearest_;
  GlObject linear_;
  GlObject white_;  // the texture of solid quads
  GlObject vertex_array_;
  GlObject vertices_;
  GlObject raster_uniforms_;
  size_t vertex_capacity_ = kFirstVertexCapacity;
  TextureCache textures_;
  KeptPicture picture_;
  std::optional<SceneFrame> drawn_;  // what the kept picture shows
};

}  // namespace

Result<std::variant<std::unique_ptr<Presenter>, SoftwareRasteriser>> create_gpu_presenter(
    Window& window, ClearColor fallback, bool takes_software_rasteriser) {
  auto presenter = std::make_unique<GpuPresenter>(window, fallback);
  const auto refused = [](const Error& error) {
    return fail_because(error, "no compatible GPU adapter");
  };
  std::string renderer = TOVA_TRY(presenter->open_context());
  if (const Result<> checked = window.check_requests(); !checked) return refused(checked.error());
  if (!takes_software_rasteriser && is_software_rasteriser(renderer)) {
    return SoftwareRasteriser{std::move(renderer)};
  }
  TOVA_TRY(presenter->start(renderer));
  if (const Result<> checked = window.check_requests(); !checked) return refused(checked.error());
  return std::unique_ptr<Presenter>(std::move(presenter));
}

}  // namespace tova
