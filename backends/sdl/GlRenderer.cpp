/*
 * Turns a frame description into OpenGL draw calls: the shadow map first, then each view's opaque
 * meshes, sky and blended items, then the UI and an optional overlay. Nothing is drawn until Init
 * has succeeded. Meshes use shader programs cached by feature bits, while sprites, lines,
 * particles, UI and text gather in one triangle batch that is flushed when its texture, matrix or
 * clip changes. Textures and meshes are uploaded on first use and stamped with the frame number,
 * so Sweep can free idle ones. Culling, depth writes and the bound program are shared state, so
 * the order of steps matters.
 */
#include "backends/sdl/GlRenderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "backends/sdl/GlFunctions.h"
#include "backends/sdl/MeshShaders.h"
#include "backends/sdl/TextRenderer.h"
#include "engine/core/Debug.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/LineRenderer.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteRenderer.h"
#include "engine/render/RenderWorld.h"

namespace backends::sdl {

using engine::Color;
using engine::Matrix4x4;
using engine::Rect;
using engine::Vector2;
using engine::Vector3;

namespace {

// Seconds on a clock that never runs backwards. Its zero point is arbitrary, so only the
// difference between two calls means anything.
double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Plain GL 3.3 core / GLSL ES 3.00 common ground: attribute locations are bound before linking.
const char* kSpriteVs = R"(
uniform mat4 uMatrix;
in vec3 aPos;
in vec2 aUv;
in vec4 aColor;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uMatrix * vec4(aPos, 1.0);
})";
// The texture is multiplied by the vertex colour, so binding the one-pixel white texture gives a
// plain coloured shape from the same program.
const char* kSpriteFs = R"(
uniform sampler2D uTex;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv) * vColor; })";

// Returns a shader the caller must delete, or 0 with the driver's message in error. The version
// line has to come first in GLSL, so the defines go between it and the body, and the bodies
// themselves carry no version line.
unsigned Compile(unsigned type, const char* body, bool gles, const std::string& defines, std::string& error) {
    std::string src = gles ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
    src += defines;
    src += body;
    const char* p = src.c_str();
    unsigned s = gl::CreateShader(type);
    gl::ShaderSource(s, 1, &p, nullptr);
    gl::CompileShader(s);
    int ok = 0;
    gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Zero-filled, so the text is still terminated when the driver writes nothing. Longer
        // messages are cut at 1023 characters.
        char log[1024] = {};
        gl::GetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("A shader did not compile: ") + log;
        gl::DeleteShader(s);
        return 0;
    }
    return s;
}

// Joins a vertex and a fragment shader into a program the caller owns, or returns 0 with error
// filled in and nothing left behind. A name's place in attributes becomes its location: {"aPos",
// "aUv", "aColor"} gives 0, 1 and 2, and the vertex pointers set elsewhere must use the same
// numbers.
unsigned Link(const char* vs, const char* fs, const std::vector<const char*>& attributes, bool gles, std::string& error,
              const std::string& defines = "") {
    unsigned v = Compile(GL_VERTEX_SHADER, vs, gles, defines, error);
    if (!v) return 0;
    unsigned f = Compile(GL_FRAGMENT_SHADER, fs, gles, defines, error);
    if (!f) {
        gl::DeleteShader(v);
        return 0;
    }
    unsigned p = gl::CreateProgram();
    gl::AttachShader(p, v);
    gl::AttachShader(p, f);
    // Bound locations take effect at the next link, so this must come before LinkProgram.
    for (size_t i = 0; i < attributes.size(); ++i) gl::BindAttribLocation(p, static_cast<unsigned>(i), attributes[i]);
    gl::LinkProgram(p);
    // Shaders still attached to a program are only marked here; GL frees them together with the
    // program.
    gl::DeleteShader(v);
    gl::DeleteShader(f);
    int ok = 0;
    gl::GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl::GetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("A shader program did not link: ") + log;
        gl::DeleteProgram(p);
        return 0;
    }
    return p;
}

// One mesh vertex as the GPU reads it: position, normal, texture coordinate, tangent, four joints
// and four weights, 20 floats or 80 bytes in all. The order must match the sizes in UploadMesh and
// the attribute names in BuildProgram. Joint numbers are stored as floats too, so one attribute
// type serves the whole struct.
struct MeshVertex {
    float x, y, z, nx, ny, nz, u, v, tx, ty, tz, tw, j0, j1, j2, j3, w0, w1, w2, w3;
};

// Fills a mesh's buffers and records their layout in its vertex array. Names are generated only
// where they are still 0, so a changed mesh refills the objects it already has.
void UploadMesh(const std::vector<MeshVertex>& vs, const std::vector<uint32_t>& is, unsigned& vao, unsigned& vbo,
                unsigned& ibo) {
    if (!vao) gl::GenVertexArrays(1, &vao);
    if (!vbo) gl::GenBuffers(1, &vbo);
    if (!ibo) gl::GenBuffers(1, &ibo);
    gl::BindVertexArray(vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vs.size() * sizeof(MeshVertex)), vs.data(), GL_STATIC_DRAW);
    // The index buffer binding is stored in the vertex array, so it must be made while vao is
    // bound. The unbinding at the end keeps later buffer calls from changing it.
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(is.size() * sizeof(uint32_t)), is.data(),
                   GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    // Floats per attribute, in MeshVertex order. The running offset gives bytes 0, 12, 24, 32, 48
    // and 64 and ends at 80, the size of the struct.
    const int sizes[6] = {3, 3, 2, 4, 4, 4};
    size_t offset = 0;
    for (unsigned i = 0; i < 6; ++i) {
        gl::EnableVertexAttribArray(i);
        gl::VertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
        offset += static_cast<size_t>(sizes[i]) * sizeof(float);
    }
    gl::BindVertexArray(0);
}

// Linear light values of an sRGB-looking default, for scenes that set no light of their own.
constexpr Vector3 kDefaultSunDir{-0.3f, -1.0f, 0.45f};

// Any material at all asks for mipmaps, so a surface's base picture is treated like its normal and
// emission maps.
bool NeedsMips(const engine::Material* m) {
    return m != nullptr;
}

Color Mul(Color a, Color b) {
    return a * b;
}

}  // namespace

// Makes no GL call; the GL objects wait for Init.
GlRenderer::GlRenderer(engine::Engine& engine, TextRenderer& text, bool gles)
    : engine_(engine), text_(text), gles_(gles) {}

// Shutdown returns at once if it has already run, so calling it by hand before destruction does no
// harm. The GL context must still be current here if it has not.
GlRenderer::~GlRenderer() {
    Shutdown();
}

// Uploads a fixed picture of four bytes per pixel, without mipmaps, and hands its name to the
// caller to delete. The new texture stays bound to the active unit.
unsigned GlRenderer::MakeTexture(int w, int h, const void* rgba, bool linear) {
    unsigned id = 0;
    gl::GenTextures(1, &id);
    gl::BindTexture(GL_TEXTURE_2D, id);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

// Needs a current GL context. It stops at the first program that fails, with the reason in error,
// and ready_ is set only on the last step, so Draw and Render stay idle after a failure.
bool GlRenderer::Init(std::string& error) {
    spriteProgram_ = Link(kSpriteVs, kSpriteFs, {"aPos", "aUv", "aColor"}, gles_, error);
    if (!spriteProgram_) return false;
    // The plainest builds and the one with every feature: a driver that refuses the mesh shaders says so here,
    // before the first frame.
    for (uint32_t features : {0u, static_cast<uint32_t>(kDepthOnly),
                              static_cast<uint32_t>(kCutout | kSkinned | kBaseMap | kNormalMap | kMrMap | kEmissionMap |
                                                    kShadowFiltered)}) {
        MeshProgram program;
        if (!BuildProgram(features, program, error)) return false;
        // Stored under the same bits that ProgramFor looks up, so these three builds are not
        // compiled again when first drawn.
        programs_[features] = program;
    }
    skyProgram_ = Link(shaders::kSkyVs, shaders::kSkyFs, {"aPos"}, gles_, error);
    if (!skyProgram_) return false;
    skyInv_ = gl::GetUniformLocation(skyProgram_, "uInvViewProj");
    skyCam_ = gl::GetUniformLocation(skyProgram_, "uCamPos");
    skyTop_ = gl::GetUniformLocation(skyProgram_, "uTop");
    skyHorizon_ = gl::GetUniformLocation(skyProgram_, "uHorizon");
    skyGround_ = gl::GetUniformLocation(skyProgram_, "uGround");
    {
        // One triangle larger than the screen: its corners (-1,-1), (3,-1) and (-1,3) enclose the
        // whole -1 to 1 square, so the sky needs no second triangle and has no seam.
        const float tri[6] = {-1, -1, 3, -1, -1, 3};
        gl::GenVertexArrays(1, &skyVao_);
        gl::GenBuffers(1, &skyVbo_);
        gl::BindVertexArray(skyVao_);
        gl::BindBuffer(GL_ARRAY_BUFFER, skyVbo_);
        gl::BufferData(GL_ARRAY_BUFFER, sizeof tri, tri, GL_STATIC_DRAW);
        gl::EnableVertexAttribArray(0);
        gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        gl::BindVertexArray(0);
    }
    if (anisotropicFiltering) {
        // anisotropic filtering where the driver offers it
        int n = 0;
        // A core profile no longer gives its extensions as one long string, so they are counted
        // and asked for one by one.
        gl::GetIntegerv(GL_NUM_EXTENSIONS, &n);
        for (int i = 0; i < n; ++i) {
            const char* ext = reinterpret_cast<const char*>(gl::GetStringi(GL_EXTENSIONS, static_cast<unsigned>(i)));
            if (ext && (std::strcmp(ext, "GL_EXT_texture_filter_anisotropic") == 0 ||
                        std::strcmp(ext, "GL_ARB_texture_filter_anisotropic") == 0))
                maxAnisotropy_ = 8.0f;
        }
    }
    spriteMatrix_ = gl::GetUniformLocation(spriteProgram_, "uMatrix");
    spriteTex_ = gl::GetUniformLocation(spriteProgram_, "uTex");

    gl::GenVertexArrays(1, &batchVao_);
    gl::GenBuffers(1, &batchVbo_);
    gl::BindVertexArray(batchVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, batchVbo_);
    // Position, texture coordinate and colour start at bytes 0, 12 and 20 of a Vertex. The
    // locations 0, 1 and 2 follow the order of the names given to Link for the sprite program.
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    gl::EnableVertexAttribArray(0);
    // The vertex array remembers batchVbo_ along with the pointer, so Flush can refill that buffer
    // without describing the layout again.
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
    gl::BindVertexArray(0);

    // Multiplying by white changes nothing, which lets this texture take the place of a missing
    // picture and serve plain coloured shapes.
    const uint32_t whitePixel = 0xffffffffu;
    white_ = MakeTexture(1, 1, &whitePixel, false);
    // a soft dot for particles and a hard-edged disc for handles, both white with alpha
    const int n = 64;
    std::vector<uint8_t> soft(n * n * 4), hard(n * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // The pixel's centre on a scale from -1 to 1: x = 0 gives about -0.984 and x = 63
            // gives 0.984. The distance d then reaches 1 on the circle that touches the picture's
            // edges.
            float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
            float d = std::sqrt(dx * dx + dy * dy);
            float s = engine::Mathf::Clamp01(1.0f - d);
            // The disc's alpha climbs from 0 to 1 over the outermost 1/32 of the radius, which is
            // one pixel, so the edge is smooth but looks hard. At d = 0.5 the disc is full, while
            // the soft dot has 0.5 squared, an alpha of 63.
            float h = engine::Mathf::Clamp01((1.0f - d) * n * 0.5f);
            size_t i = static_cast<size_t>(y * n + x) * 4;
            // The colour is white even where alpha is 0. Linear filtering mixes neighbouring
            // pixels, and dark ones would leave a grey rim.
            soft[i] = soft[i + 1] = soft[i + 2] = hard[i] = hard[i + 1] = hard[i + 2] = 255;
            soft[i + 3] = static_cast<uint8_t>(s * s * 255);
            hard[i + 3] = static_cast<uint8_t>(h * 255);
        }
    dot_ = MakeTexture(n, n, soft.data(), true);
    disc_ = MakeTexture(n, n, hard.data(), true);

    ready_ = true;
    return true;
}

// Frees the GL objects made by Init and during drawing, with the context still current. Clearing
// ready_ first makes a second call, such as the destructor's, do nothing.
void GlRenderer::Shutdown() {
    if (!ready_) return;
    ready_ = false;
    for (auto& [k, t] : textures_) gl::DeleteTextures(1, &t.id);
    textures_.clear();
    atlas_.Clear();
    // GL ignores the name 0 when deleting, so a refused mesh that has a vertex array but no
    // buffers can take the same path.
    auto freeMesh = [](GlMesh& m) {
        gl::DeleteVertexArrays(1, &m.vao);
        gl::DeleteBuffers(1, &m.vbo);
        gl::DeleteBuffers(1, &m.ibo);
        m = {};
    };
    for (auto& [k, m] : customMeshes_) freeMesh(m.gl);
    customMeshes_.clear();
    if (shadowFbo_) gl::DeleteFramebuffers(1, &shadowFbo_);
    if (shadowTex_) gl::DeleteTextures(1, &shadowTex_);
    shadowFbo_ = shadowTex_ = 0;
    shadowSize_ = 0;
    gl::DeleteVertexArrays(1, &skyVao_);
    gl::DeleteBuffers(1, &skyVbo_);
    gl::DeleteProgram(skyProgram_);
    for (auto& [features, p] : programs_)
        if (p.id) gl::DeleteProgram(p.id);
    programs_.clear();
    // This pointed into programs_, which has just been emptied.
    program_ = nullptr;
    unsigned own[] = {white_, dot_, disc_};
    gl::DeleteTextures(3, own);
    gl::DeleteVertexArrays(1, &batchVao_);
    gl::DeleteBuffers(1, &batchVbo_);
    gl::DeleteProgram(spriteProgram_);
}

// --- textures and meshes from the scene ---

unsigned GlRenderer::TextureFor(const std::shared_ptr<engine::Texture>& tex, bool mipmapped) {
    // A missing or empty picture is drawn as white, so the colour it would have been multiplied
    // with still shows.
    if (!tex || tex->width() <= 0 || tex->height() <= 0) return white_;
    // A first visit creates an empty entry here. Its weak reference counts as expired, so new
    // pictures and reused addresses both go through the reset below.
    auto& e = textures_[tex.get()];
    if (e.source.expired()) {
        // a new picture, or a new one at the address of one that is gone
        if (e.id) gl::DeleteTextures(1, &e.id);
        e = {};
        e.source = tex;
    }
    e.lastUsed = frame_;
    // Uploads when there is no texture yet, when the picture's version has moved on, or when
    // mipmaps are wanted for the first time. The mipmap flag is never taken back, so a picture
    // shared by a sprite and a mesh is not uploaded again each time the two alternate. Filter and
    // wrap modes are read only in this block and so take effect with the next upload.
    if (!e.id || e.version != tex->version() || (mipmapped && !e.mipmapped)) {
        if (!e.id) gl::GenTextures(1, &e.id);
        e.mipmapped = e.mipmapped || mipmapped;
        gl::BindTexture(GL_TEXTURE_2D, e.id);
        gl::PixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // rows bottom first, which is where GL's t = 0 is
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->width(), tex->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                       tex->data().data());
        bool linear = tex->filterMode == engine::FilterMode::Bilinear;
        int wrap = tex->wrapMode == engine::WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        // surfaces seen at a slant or far away read a smaller copy (mipmaps, anisotropic where offered)
        int minFilter = linear ? GL_LINEAR : GL_NEAREST;
        // Mipmaps are built from the level just uploaded, so this must follow TexImage2D. Pictures
        // with point filtering get none and keep their hard pixels at any distance.
        if (e.mipmapped && linear) {
            gl::GenerateMipmap(GL_TEXTURE_2D);
            minFilter = GL_LINEAR_MIPMAP_LINEAR;
            if (maxAnisotropy_ > 1) gl::TexParameterf(GL_TEXTURE_2D, 0x84FE, maxAnisotropy_);
        }
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        e.version = tex->version();
    }
    return e.id;
}

// Gives the texture to bind for a sprite and, in uv, the part of it that the sprite shows. The
// atlas is tried first, because sprites that share its texture can stay in one batch, where
// separate textures would force a flush.
unsigned GlRenderer::SpriteTexture(const engine::Sprite& sp, Rect& uv) {
    uv = {0, 0, 1, 1};
    if (!sp.texture || sp.texture->width() <= 0 || sp.texture->height() <= 0) return white_;
    const float tw = static_cast<float>(sp.texture->width()), th = static_cast<float>(sp.texture->height());
    // a rectangle reaching past the picture would read its atlas neighbours: it stops at the picture's edge
    float x0 = engine::Mathf::Clamp01(sp.rect.x / tw), x1 = engine::Mathf::Clamp01(sp.rect.xMax() / tw);
    float y0 = engine::Mathf::Clamp01(sp.rect.y / th), y1 = engine::Mathf::Clamp01(sp.rect.yMax() / th);
    TextureAtlas::Placement p;
    if (atlas_.Find(sp.texture, frame_, p)) {
        // The clamped edges are fractions of the picture and are scaled into its place in the
        // atlas. With a place starting at 0.5 and 0.2 wide, a sprite from 0.25 to 0.75 gets x =
        // 0.5 + 0.25 * 0.2 = 0.55 and width 0.5 * 0.2 = 0.1.
        uv = {p.uv.x + x0 * p.uv.width, p.uv.y + y0 * p.uv.height, (x1 - x0) * p.uv.width, (y1 - y0) * p.uv.height};
        return p.texture;
    }
    // A texture of its own has no neighbours, so the rectangle is not clamped here and the
    // texture's wrap mode decides what shows past the edge.
    uv = {sp.rect.x / tw, sp.rect.y / th, sp.rect.width / tw, sp.rect.height / th};
    return TextureFor(sp.texture);
}

// Returns the uploaded form of a mesh, or null when there is nothing to draw. The pointer leads
// into customMeshes_, so use it at once and do not keep it beyond the frame: Sweep may erase the
// entry.
const GlRenderer::GlMesh* GlRenderer::MeshFor(const std::shared_ptr<const engine::Mesh>& mesh) {
    if (!mesh || mesh->vertices.empty() || mesh->triangles.size() < 3) return nullptr;
    auto& e = customMeshes_[mesh.get()];
    if (e.source.lock() != mesh) {
        // a new mesh, or a new one at the address of one that is gone
        e.source = mesh;
        // The GL names are kept, and UploadMesh refills them with the new mesh's data.
        e.hash = 0;
    }
    e.lastUsed = frame_;
    // This version has been dealt with already. An index count of 0 marks one that was refused, so
    // it is skipped without validating it again.
    if (e.hash == mesh->version() && e.gl.vao) return e.gl.indexCount ? &e.gl : nullptr;
    e.hash = mesh->version();
    if (std::string why = mesh->Validate(); !why.empty()) {
        // drawn as nothing, said once per mesh version
        engine::Debug::LogWarning("The mesh \"" + mesh->name + "\" is not drawn: " + why);
        e.gl.indexCount = 0;
        // The check above takes a version as seen only if a vertex array exists. Without this one,
        // a mesh refused from the start would be validated and reported on every draw.
        if (!e.gl.vao) gl::GenVertexArrays(1, &e.gl.vao);
        return nullptr;
    }
    const size_t n = mesh->vertices.size();
    std::vector<Vector3> normals = mesh->normals;
    // Normals that do not match the vertex count are all replaced. Each triangle adds its raw
    // cross product to its three corners, and as that vector's length is twice the triangle's
    // area, large faces weigh more than slivers. The sums are normalized in the vertex loop below.
    if (normals.size() != n) {
        normals.assign(n, Vector3{});
        for (size_t t = 0; t + 2 < mesh->triangles.size(); t += 3) {
            uint32_t a = mesh->triangles[t], b = mesh->triangles[t + 1], c = mesh->triangles[t + 2];
            Vector3 fn = Vector3::Cross(mesh->vertices[b] - mesh->vertices[a], mesh->vertices[c] - mesh->vertices[a]);
            normals[a] += fn;
            normals[b] += fn;
            normals[c] += fn;
        }
    }
    std::vector<MeshVertex> vs(n);
    for (size_t i = 0; i < n; ++i) {
        Vector3 p = mesh->vertices[i], nn = normals[i].normalized();
        MeshVertex& v = vs[i];
        // What a mesh leaves out keeps these values: texture coordinate 0, tangent (1, 0, 0) with
        // w = 1, and no bone weights. An optional array counts only if it has exactly one entry
        // per vertex; otherwise it is ignored as a whole.
        v = {p.x, p.y, p.z, nn.x, nn.y, nn.z, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
        if (mesh->uv.size() == n) {
            v.u = mesh->uv[i].x;
            v.v = mesh->uv[i].y;
        }
        if (mesh->tangents.size() == n) {
            const auto& t = mesh->tangents[i];
            v.tx = t.x;
            v.ty = t.y;
            v.tz = t.z;
            v.tw = t.w;
        }
        if (mesh->boneWeights.size() == n) {
            const auto& w = mesh->boneWeights[i];
            v.j0 = w.boneIndex[0];
            v.j1 = w.boneIndex[1];
            v.j2 = w.boneIndex[2];
            v.j3 = w.boneIndex[3];
            v.w0 = w.weight[0];
            v.w1 = w.weight[1];
            v.w2 = w.weight[2];
            v.w3 = w.weight[3];
        }
    }
    UploadMesh(vs, mesh->triangles, e.gl.vao, e.gl.vbo, e.gl.ibo);
    e.gl.indexCount = static_cast<int>(mesh->triangles.size());
    return &e.gl;
}

// Render calls this every 120th frame. With a limit of 600 idle frames, something last used in
// frame 1000 survives the sweep at 1560 and goes at 1680. The atlas takes a frame number instead
// of an age, and that is held at 0 for the first 600 frames.
void GlRenderer::Sweep() {
    // Pictures and meshes the scene has let go of leave the GPU too.
    atlas_.Sweep(frame_ > 600 ? frame_ - 600 : 0);
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.source.expired() || frame_ - it->second.lastUsed > 600) {
            gl::DeleteTextures(1, &it->second.id);
            // erase hands back the next entry, so the iterator is advanced by hand only in the
            // other branch.
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = customMeshes_.begin(); it != customMeshes_.end();) {
        if (it->second.source.expired() || frame_ - it->second.lastUsed > 600) {
            gl::DeleteVertexArrays(1, &it->second.gl.vao);
            gl::DeleteBuffers(1, &it->second.gl.vbo);
            gl::DeleteBuffers(1, &it->second.gl.ibo);
            it = customMeshes_.erase(it);
        } else {
            ++it;
        }
    }
}

// --- the batch of blended quads ---

void GlRenderer::BeginBatch(const Matrix4x4& m) {
    // What is queued belongs to the previous matrix and must be drawn before that uniform changes.
    // Flush does not bind the sprite program itself, so the batch has to be empty before any other
    // program is bound.
    Flush();
    gl::UseProgram(spriteProgram_);
    gl::UniformMatrix4fv(spriteMatrix_, 1, GL_FALSE, m.m);
    gl::Uniform1i(spriteTex_, 0);
    // Flush binds its texture to whichever unit is active, and the sampler reads unit 0, so unit 0
    // must be the active one from here on.
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindVertexArray(batchVao_);
}

// Queues n vertices, three to a triangle. The batch holds a single texture, so a different one
// draws the queue first, which also keeps things in the order they were pushed, as blending needs.
void GlRenderer::Push(unsigned texture, const Vertex* v, size_t n) {
    if (texture != batchTexture_ && !batch_.empty()) Flush();
    batchTexture_ = texture;
    batch_.insert(batch_.end(), v, v + n);
}

// The corners must be given in order around the quad. It is split along the line from a to c.
void GlRenderer::PushQuad(unsigned texture, const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d) {
    const Vertex v[6] = {a, b, c, a, c, d};
    Push(texture, v, 6);
}

// Draws and empties the queue with the program and matrix that BeginBatch set. The time added to
// glSeconds is what these calls cost the CPU, not how long the GPU works on them.
void GlRenderer::Flush() {
    if (batch_.empty()) return;
    const double start = Now();
    gl::BindVertexArray(batchVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, batchVbo_);
    // a fresh store each time, so the driver never waits for the previous draw to finish reading
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.size() * sizeof(Vertex)), nullptr, GL_STREAM_DRAW);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch_.size() * sizeof(Vertex)), batch_.data(),
                   GL_STREAM_DRAW);
    gl::BindTexture(GL_TEXTURE_2D, batchTexture_ ? batchTexture_ : white_);
    gl::DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch_.size()));
    ++stats_.drawCalls;
    batch_.clear();
    stats_.glSeconds += Now() - start;
}

// The first corner of uv goes to the lower left of r, with y pointing up. A negative uv height
// turns the picture over: {0, 1, 1, -1} puts v = 1 at the bottom and v = 0 at the top.
void GlRenderer::ScreenQuad(unsigned tex, Rect r, Rect uv, Color c) {
    auto v = [&](float x, float y, float u, float w) { return Vertex{x, y, 0, u, w, c.r, c.g, c.b, c.a}; };
    PushQuad(tex, v(r.x, r.y, uv.x, uv.y), v(r.xMax(), r.y, uv.xMax(), uv.y),
             v(r.xMax(), r.yMax(), uv.xMax(), uv.yMax()), v(r.x, r.yMax(), uv.x, uv.yMax()));
}

// --- the frame ---

void GlRenderer::Draw() {
    if (!ready_) return;
    Render(engine::RenderWorld::Get(engine_).Build());
}

void GlRenderer::Render(const engine::FrameDescription& f) {
    // Checked here as well as in Draw, since a caller may pass in a description of its own.
    if (!ready_) return;
    // Moves on before anything is drawn, so whatever this frame uses carries the new number and
    // counts as fresh in Sweep.
    ++frame_;
    stats_ = {};
    const double start = Now();
    const int w = f.screenWidth, h = f.screenHeight;
    // Clearing obeys the scissor rectangle and the depth mask, so what the last frame left of both
    // is undone before the clear.
    gl::Disable(GL_SCISSOR_TEST);
    gl::Disable(GL_CULL_FACE);
    gl::Viewport(0, 0, w, h);
    gl::DepthMask(GL_TRUE);
    // outside every camera's part of the screen stays black
    gl::ClearColor(0, 0, 0, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The order is fixed: the shadow map needs the sun chosen here, and the views read the map and
    // its matrix.
    PrepareLights(f);
    DrawShadowMap(f);
    // The shadow map leaves the viewport at its own size.
    gl::Viewport(0, 0, w, h);
    for (const auto& view : f.views) DrawView(f, view);
    gl::Viewport(0, 0, w, h);
    DrawUi(f);
    if (overlay) {
        // The overlay's FillRect, FillDisc and DrawLabel calls land in this batch, in pixels with
        // the origin at the lower left.
        BeginBatch(Matrix4x4::Ortho(0, static_cast<float>(w), 0, static_cast<float>(h), -1, 1));
        overlay(*this);
        Flush();
    }
    // Comes after the last text of the frame, which may be a label from the overlay.
    text_.EndFrame();
    if (frame_ % 120 == 0) Sweep();
    if (unsigned err = gl::GetError(); err != GL_NO_ERROR && !reportedGlError_) {
        // said once: a driver that objects every frame would otherwise fill the log
        engine::Debug::LogWarning("The OpenGL driver reported error " + std::to_string(err) + " while drawing.");
        reportedGlError_ = true;
    }
    stats_.drawSeconds = Now() - start;
}

void GlRenderer::DrawView(const engine::FrameDescription& f, const engine::RenderView& view) {
    Rect px = view.pixelRect;
    int x = static_cast<int>(std::lround(px.x)), y = static_cast<int>(std::lround(px.y));
    int w = static_cast<int>(std::lround(px.width)), h = static_cast<int>(std::lround(px.height));
    // A view that rounds to no pixels is left out entirely, clearing included.
    if (w <= 0 || h <= 0) return;
    gl::Viewport(x, y, w, h);
    // The viewport does not limit a clear; the scissor does. Without it, one view's clear would
    // wipe the others on a split screen.
    gl::Enable(GL_SCISSOR_TEST);
    gl::Scissor(x, y, w, h);
    Color bg = view.background;
    switch (view.clear) {
        case engine::ClearMode::Sky:
            gl::Clear(GL_DEPTH_BUFFER_BIT);  // the sky is drawn after the opaque meshes, where they left room
            break;
        case engine::ClearMode::SolidColor:
            gl::ClearColor(bg.r, bg.g, bg.b, 1);
            gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case engine::ClearMode::DepthOnly:
            gl::Clear(GL_DEPTH_BUFFER_BIT);
            break;
        case engine::ClearMode::Nothing:
            break;
    }
    gl::Enable(GL_BLEND);
    // Colour is mixed by the source's alpha, while alpha itself adds up as coverage: 0.5 drawn
    // over 0.5 leaves 0.5 + 0.5 * 0.5 = 0.75.
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl::Enable(GL_DEPTH_TEST);
    // Equal depth has to pass, or the colour pass that follows a depth prepass would reject the
    // very surfaces the prepass stored.
    gl::DepthFunc(GL_LEQUAL);
    DrawMeshes(f, view);
    // The sky goes between the two kinds of mesh: after the opaque ones, so it fills only the
    // gaps, and before the blended things, which need it behind them.
    if (view.clear == engine::ClearMode::Sky) DrawSky(f, view);
    DrawTransparent(f, view);
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_SCISSOR_TEST);
}

// Looks up the uniforms once per build. One that a build does not use gets -1, and GL ignores
// writes to -1, so the drawing code can set values without asking which features are on.
void GlRenderer::MeshProgram::Locate() {
    auto u = [this](const char* n) { return gl::GetUniformLocation(id, n); };
    viewProj = u("uViewProj");
    model = u("uModel");
    normalMat = u("uNormalMat");
    bones = u("uBones");
    baseColor = u("uBaseColor");
    baseTex = u("uBaseTex");
    normalTex = u("uNormalTex");
    mrTex = u("uMrTex");
    emissionTex = u("uEmissionTex");
    shadowTex = u("uShadowTex");
    normalScale = u("uNormalScale");
    metallic = u("uMetallic");
    roughness = u("uRoughness");
    emission = u("uEmission");
    cutoff = u("uCutoff");
    camPos = u("uCamPos");
    sunDir = u("uSunDir");
    sunColor = u("uSunColor");
    skyAmbient = u("uSkyAmbient");
    groundAmbient = u("uGroundAmbient");
    shadowMat = u("uShadowMat");
    shadowStrength = u("uShadowStrength");
    shadowTexel = u("uShadowTexel");
    lightCount = u("uLightCount");
    lightPos = u("uLightPos");
    lightColor = u("uLightColor");
    lightDir = u("uLightDir");
}

// Turns feature bits into define lines ahead of the shared mesh shader: kCutout with kBaseMap
// gives CUTOUT and BASE_MAP. The depth-only bit has no define and picks the smaller fragment
// shader instead. On failure program.id is 0.
bool GlRenderer::BuildProgram(uint32_t features, MeshProgram& program, std::string& error) const {
    // The shader's bone array takes its size from the same constant that limits the upload in
    // DrawMesh, so the two cannot drift apart.
    std::string defines = "#define MAX_BONES " + std::to_string(kMaxGpuBones) + "\n";
    for (auto [bit, name] : {std::pair{kCutout, "CUTOUT"},
                             {kSkinned, "SKINNED"},
                             {kBaseMap, "BASE_MAP"},
                             {kNormalMap, "NORMAL_MAP"},
                             {kMrMap, "MR_MAP"},
                             {kEmissionMap, "EMISSION_MAP"},
                             {kShadowSingle, "SHADOW_SINGLE"},
                             {kShadowFiltered, "SHADOW_FILTERED"}})
        if (features & bit) defines += std::string("#define ") + name + " 1\n";
    program = {};
    program.id = Link(shaders::kMeshVs, features & kDepthOnly ? shaders::kDepthFs : shaders::kMeshFs,
                      {"aPos", "aNormal", "aUv", "aTangent", "aJoints", "aWeights"}, gles_, error, defines);
    if (!program.id) return false;
    program.Locate();
    return true;
}

// Builds a program the first time its feature set is drawn. A refused build stays in the map with
// id 0, so it is neither compiled nor reported again, and callers get null. The program_ member
// keeps a pointer to an entry, so the map must not move its elements.
GlRenderer::MeshProgram* GlRenderer::ProgramFor(uint32_t features) {
    auto [it, fresh] = programs_.try_emplace(features);
    if (fresh) {
        std::string error;
        if (!BuildProgram(features, it->second, error))
            engine::Debug::LogWarning("A mesh shader build was refused; what needs it is not drawn: " + error);
    }
    return it->second.id ? &it->second : nullptr;
}

// Picks the smallest build that can draw a material in the current pass; a null material needs no
// features of its own.
uint32_t GlRenderer::FeaturesFor(const engine::Material* mat, bool skinned) const {
    uint32_t f = skinned ? kSkinned : 0;
    const bool cut = mat && mat->alphaMode == engine::AlphaMode::Cutout;
    const bool base = mat && mat->mainTexture;
    // Depth needs a picture only where its alpha cuts holes. A solid material with three maps
    // comes down to kDepthOnly alone, so most differences between materials vanish in this pass
    // and programs change less often.
    if (pass_.depthOnly) return f | kDepthOnly | (cut ? kCutout | (base ? kBaseMap : 0) : 0);
    if (cut) f |= kCutout;
    if (base) f |= kBaseMap;
    if (mat && mat->normalMap) f |= kNormalMap;
    if (mat && mat->metallicRoughnessMap) f |= kMrMap;
    if (mat && mat->emissionMap) f |= kEmissionMap;
    return f | pass_.shadow;
}

void GlRenderer::UseProgram(MeshProgram& program) {
    if (&program != program_) {
        gl::UseProgram(program.id);
        program_ = &program;
        materialSet_ = false;  // the material's uniforms belong to each program
    }
    // A program keeps its uniform values while others are in use, so returning to one within the
    // same pass costs only the bind above.
    if (program.pass == pass_.id) return;
    // the pass's uniforms, the first time this build draws in it
    program.pass = pass_.id;
    const MeshProgram& p = program;
    // These unit numbers must match the ones SetMaterial and UseMeshProgram bind to: 0 base, 1
    // normal, 2 metallic and roughness, 3 emission, 4 shadow.
    gl::Uniform1i(p.baseTex, 0);
    gl::UniformMatrix4fv(p.viewProj, 1, GL_FALSE, pass_.viewProj.m);
    // Builds for depth carry their own feature bit and are never shared with a lit pass, so the
    // lighting values can be left unset in them.
    if (pass_.depthOnly) return;
    gl::Uniform1i(p.normalTex, 1);
    gl::Uniform1i(p.mrTex, 2);
    gl::Uniform1i(p.emissionTex, 3);
    gl::Uniform1i(p.shadowTex, 4);
    gl::Uniform3f(p.camPos, pass_.camPos.x, pass_.camPos.y, pass_.camPos.z);
    Vector3 d = sun_.direction.normalized();
    gl::Uniform3f(p.sunDir, d.x, d.y, d.z);
    Color sc = sun_.color * sun_.intensity;
    gl::Uniform3f(p.sunColor, sc.r, sc.g, sc.b);
    gl::Uniform3f(p.skyAmbient, pass_.ambientSky.r, pass_.ambientSky.g, pass_.ambientSky.b);
    gl::Uniform3f(p.groundAmbient, pass_.ambientGround.r, pass_.ambientGround.g, pass_.ambientGround.b);
    gl::UniformMatrix4fv(p.shadowMat, 1, GL_FALSE, shadowMatrix_.m);
    gl::Uniform1f(p.shadowStrength, sun_.shadowStrength);
    // The width of one shadow texel in texture coordinates, 1/2048 for the large map, or 0 while
    // there is no map.
    gl::Uniform1f(p.shadowTexel, shadowSize_ > 0 ? 1.0f / static_cast<float>(shadowSize_) : 0.0f);
}

void GlRenderer::PrepareLights(const engine::FrameDescription& f) {
    sun_ = {};
    sun_.direction = kDefaultSunDir.normalized();
    sun_.intensity = 0.85f;
    sun_.shadows = false;
    hasSun_ = false;
    for (const auto& l : f.lights)
        if (l.kind == engine::LightKind::Directional) {
            sun_ = l;
            hasSun_ = true;
            break;
        }
}

// Starts a mesh pass but binds no program; that happens at the first mesh. The new pass number
// makes each program send its per-pass uniforms again. Call it after anything else has bound a
// program or texture, as the blended pass does before every mesh.
void GlRenderer::UseMeshProgram(const engine::FrameDescription& f, const engine::RenderView& view, bool depthOnly,
                                const Matrix4x4* depthViewProj) {
    depthPass_ = depthOnly;
    ++pass_.id;
    pass_.depthOnly = depthOnly;
    pass_.viewProj = depthViewProj ? *depthViewProj : view.viewProjection;
    pass_.camPos = view.position;
    pass_.ambientSky = f.ambientSky;
    pass_.ambientGround = f.ambientGround;
    pass_.shadow = 0;
    // Shadows are read only in a lit pass, and only if the map was filled this frame. The quality
    // picks between the two shadow builds.
    if (!depthOnly && shadowDrawn_ && sun_.shadowStrength > 0)
        pass_.shadow = f.shadowQuality == engine::ShadowQuality::High ? kShadowFiltered : kShadowSingle;
    // The shadow map stays on unit 4 for the whole pass, since SetMaterial touches only units 0 to
    // 3. A depth pass leaves it alone, as it may be the one drawing into that map.
    if (!depthOnly) {
        gl::ActiveTexture(GL_TEXTURE4);
        gl::BindTexture(GL_TEXTURE_2D, shadowTex_ ? shadowTex_ : 0);
        gl::ActiveTexture(GL_TEXTURE0);
    }
    // The batch and the sky bind their own programs and textures without telling these fields, so
    // what they remember no longer holds.
    program_ = nullptr;
    lastMaterial_ = nullptr;
    materialSet_ = false;
}

// Works on program_, so UseProgram must have run first. Repeated calls with the same material
// address and alpha return at once, which saves uniform and texture calls when sorted draws share
// a material. A null material is drawn plain white with a roughness of 0.6.
void GlRenderer::SetMaterial(const engine::Material* mat, float alpha) {
    if (materialSet_ && mat == lastMaterial_ && alpha == alphaSet_) return;
    materialSet_ = true;
    lastMaterial_ = mat;
    alphaSet_ = alpha;
    const MeshProgram& p = *program_;
    // colours reach the shader in linear light (its pictures are decoded there)
    auto linear = [](float v) { return std::pow(std::max(0.0f, v), 2.2f); };
    // Only the colour channels are converted, for example 0.5 to about 0.22; alpha is a share, not
    // light, and stays as it is. Negative values are held at 0, because a fractional power of one
    // is not a number.
    Color c = mat ? mat->color : Color::white();
    gl::Uniform4f(p.baseColor, linear(c.r), linear(c.g), linear(c.b), c.a * alpha);
    // For materials that are not cut out, -1 lies below every possible alpha.
    float cutoff = mat && mat->alphaMode == engine::AlphaMode::Cutout ? mat->alphaCutoff : -1.0f;
    gl::Uniform1f(p.cutoff, cutoff);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, mat && mat->mainTexture ? TextureFor(mat->mainTexture, NeedsMips(mat)) : white_);
    if (depthPass_) return;
    gl::Uniform1f(p.metallic, mat ? mat->metallic : 0.0f);
    gl::Uniform1f(p.roughness, mat ? mat->roughness : 0.6f);
    gl::Uniform1f(p.normalScale, mat ? mat->normalScale : 1.0f);
    // the emission colour is linear already
    Color e = mat ? mat->emission : Color::black();
    gl::Uniform3f(p.emission, std::max(0.0f, e.r), std::max(0.0f, e.g), std::max(0.0f, e.b));
    // The unit is made active before TextureFor runs, because an upload binds to the active unit
    // and would otherwise replace another map's texture.
    gl::ActiveTexture(GL_TEXTURE1);
    gl::BindTexture(GL_TEXTURE_2D, mat && mat->normalMap ? TextureFor(mat->normalMap, true) : white_);
    gl::ActiveTexture(GL_TEXTURE2);
    gl::BindTexture(GL_TEXTURE_2D,
                    mat && mat->metallicRoughnessMap ? TextureFor(mat->metallicRoughnessMap, true) : white_);
    gl::ActiveTexture(GL_TEXTURE3);
    gl::BindTexture(GL_TEXTURE_2D, mat && mat->emissionMap ? TextureFor(mat->emissionMap, true) : white_);
    gl::ActiveTexture(GL_TEXTURE0);
}

// Only a sun found in the list is left out of the choice; the default one has no entry there.
engine::LightSelection::Chosen GlRenderer::LightsFor(const engine::FrameDescription& f,
                                                     const engine::Bounds& box) const {
    // the description puts the sun first; it is lit apart from the others
    return engine::LightSelection::Choose(f.lights, box, hasSun_ ? 1 : 0);
}

// Joins neighbouring draws into one draw call when they share mesh, material and world matrix and
// their index ranges touch: 300 indices from 0 followed by 120 from 300 become 420 from 0, while a
// piece starting at 500 would end the run. Skinned meshes are drawn alone. The result is the
// position of the first draw not taken, where the next run starts.
size_t GlRenderer::GatherRun(const engine::FrameDescription& f, const std::vector<uint32_t>& list, size_t i, bool lit,
                             Run& run) const {
    const engine::MeshDraw& first = f.meshes[list[i]];
    run.draw = list[i];
    run.lights = lit ? LightsFor(f, first.bounds) : engine::LightSelection::Chosen{};
    run.count = first.indexCount;
    run.box = first.bounds;
    size_t j = i + 1;
    if (!first.bones) {
        for (; j < list.size(); ++j) {
            const engine::MeshDraw& d = f.meshes[list[j]];
            if (d.mesh != first.mesh || d.material != first.material || d.bones ||
                d.indexStart != first.indexStart + run.count || !std::equal(d.world.m, d.world.m + 16, first.world.m))
                break;
            // Merge failing means the combined lights no longer fit, so the run ends before this
            // piece. Passes without lighting skip this and get longer runs.
            if (lit) {
                // every piece of a run is lit by every light that reaches it, so a run holds eight lights at most
                if (!run.lights.Merge(LightsFor(f, d.bounds))) break;
            }
            run.count += d.indexCount;
            run.box.Encapsulate(d.bounds);
        }
    }
    run.pieces = static_cast<uint32_t>(j - i);
    return j;
}

// Draws a list of meshes as runs, sorted by distance if an eye is given and in list order if it is
// null. The runs_ member is reused to save allocating on every pass.
void GlRenderer::DrawRuns(const engine::FrameDescription& f, const std::vector<uint32_t>& list, bool lit,
                          const Vector3* eye) {
    runs_.clear();
    for (size_t i = 0; i < list.size();) {
        Run r;
        i = GatherRun(f, list, i, lit, r);
        // Clamping the eye to the box gives the box's nearest point. An eye at x = 0 and a box
        // from 2 to 5 give a distance of 2, and an eye inside the box gives 0, so the room around
        // the camera comes first.
        if (eye) r.distance = Vector3::Distance(*eye, Vector3::Min(Vector3::Max(*eye, r.box.min()), r.box.max()));
        runs_.push_back(r);
    }
    // Near to far: what is in front fills the depth buffer first, and the surfaces it hides are never shaded.
    // Equal distances keep the material order.
    if (eye)
        std::stable_sort(runs_.begin(), runs_.end(),
                         [](const Run& a, const Run& b) { return a.distance < b.distance; });
    for (const Run& r : runs_) {
        const engine::MeshDraw& d = f.meshes[r.draw];
        DrawMesh(f, d, d.indexStart, r.count, r.lights);
        // DrawMesh counts a run as one mesh, so the other pieces are added here: a run of five
        // adds four.
        stats_.meshes += static_cast<int>(r.pieces) - 1;
    }
}

// Draws one index range of a mesh in the current pass. UseProgram comes before SetMaterial and the
// other uniforms, since they are written to whichever program is bound.
void GlRenderer::DrawMesh(const engine::FrameDescription& f, const engine::MeshDraw& d, uint32_t indexStart,
                          uint32_t indexCount, const engine::LightSelection::Chosen& lights) {
    const GlMesh* mesh = MeshFor(d.mesh);
    // A range past the end of the uploaded indices would make the GPU read outside the buffer, so
    // such a draw is dropped.
    if (!mesh || indexCount == 0 || indexStart + indexCount > static_cast<uint32_t>(mesh->indexCount)) return;
    const bool skinned = d.bones && d.boneCount > 0;
    MeshProgram* program = ProgramFor(FeaturesFor(d.material, skinned));
    if (!program) return;
    UseProgram(*program);
    SetMaterial(d.material, depthPass_ ? 1.0f : d.alpha);  // a faded wall keeps its whole shadow
    const MeshProgram& p = *program;
    gl::UniformMatrix4fv(p.model, 1, GL_FALSE, d.world.m);
    if (!depthPass_) {
        // Normals need the inverse transpose of the world matrix to stay at right angles to a
        // surface under uneven scaling: where x is stretched by 2, a normal's x is multiplied by
        // 0.5.
        Matrix4x4 nm = d.world.inverse();
        Matrix4x4 t;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) t.at(r, c) = nm.at(c, r);
        gl::UniformMatrix4fv(p.normalMat, 1, GL_FALSE, t.m);
        // Room for eight lights of four floats each, the most a selection may hold.
        float pos[32], col[32], dir[32];
        int n = 0;
        for (int k = 0; k < lights.count; ++k) {
            const auto& l = f.lights[lights.index[static_cast<size_t>(k)]];
            Color c = l.color * l.intensity;
            // Spot angles span the whole cone, so half is used: 60 degrees gives cos 30, about
            // 0.866. The inner cone is held within the outer one, which keeps its cosine the
            // larger or equal of the two.
            float cosOuter = std::cos(l.spotAngle * 0.5f * engine::Mathf::Deg2Rad);
            float cosInner = std::cos(std::min(l.innerSpotAngle, l.spotAngle) * 0.5f * engine::Mathf::Deg2Rad);
            Vector3 ld = l.direction.normalized();
            float* P = pos + n * 4;
            float* C = col + n * 4;
            float* D = dir + n * 4;
            // a directional light besides the sun: no place, no range (the shader reads a negative range so)
            const bool directional = l.kind == engine::LightKind::Directional;
            P[0] = l.position.x, P[1] = l.position.y, P[2] = l.position.z, P[3] = directional ? -1.0f : l.range;
            // A spot sends 1 plus its inner cosine, such as 1.866 for a 60 degree inner cone,
            // which sets it apart from the 0 that other kinds of light send.
            C[0] = c.r, C[1] = c.g, C[2] = c.b, C[3] = l.kind == engine::LightKind::Spot ? 1.0f + cosInner : 0.0f;
            D[0] = ld.x, D[1] = ld.y, D[2] = ld.z, D[3] = cosOuter;
            ++n;
        }
        gl::Uniform1i(p.lightCount, n);
        if (n) {
            gl::Uniform4fv(p.lightPos, n, pos);
            gl::Uniform4fv(p.lightColor, n, col);
            gl::Uniform4fv(p.lightDir, n, dir);
        }
    }
    if (skinned) {
        // three rows of each bone's matrix; bones past what the shader holds stay in the bind pose
        const int count = std::min(d.boneCount, kMaxGpuBones);
        // Twelve floats per bone, row by row: row 1 of bone 2 starts at 2 * 12 + 4 = 28. The
        // fourth row of such a matrix is 0, 0, 0, 1 and need not be sent.
        bones_.resize(static_cast<size_t>(count) * 12);
        for (int j = 0; j < count; ++j)
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c) bones_[static_cast<size_t>(j * 12 + r * 4 + c)] = d.bones[j].at(r, c);
        gl::Uniform4fv(p.bones, count * 3, bones_.data());
    }
    gl::BindVertexArray(mesh->vao);
    // a double-sided surface is drawn from both sides inside a pass that culls back faces
    // (a faded one keeps its near side only, see the blended pass)
    const bool uncull = cull_ && d.material && d.material->doubleSided && d.alpha >= 1.0f;
    if (uncull) gl::Disable(GL_CULL_FACE);
    // The last argument is an offset in bytes into the bound index buffer: index 300 starts at
    // byte 1200.
    gl::DrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(static_cast<uintptr_t>(indexStart) * sizeof(uint32_t)));
    if (uncull) gl::Enable(GL_CULL_FACE);
    ++stats_.drawCalls;
    ++stats_.meshes;
}

void GlRenderer::DrawMeshes(const engine::FrameDescription& f, const engine::RenderView& view) {
    if (view.opaque.empty()) return;
    // the engine's triangles are clockwise seen from the front
    gl::Enable(GL_CULL_FACE);
    gl::FrontFace(GL_CW);
    gl::CullFace(GL_BACK);
    cull_ = true;
    if (depthPrepass) {
        // Depth first, then colour only where a surface is the nearest: indoors the rooms behind a wall cover the
        // screen several times over, and a software rasteriser would light every one of those layers.
        UseMeshProgram(f, view, true, &view.viewProjection);
        // The depth pass leaves the picture untouched, so nothing shows until the lit pass.
        gl::ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        gl::DepthMask(GL_TRUE);
        const int meshes = stats_.meshes;  // counted once, when lit
        // Passing false skips the choice of lights, which this pass has no use for.
        DrawRuns(f, view.opaque, false, &view.position);
        stats_.meshes = meshes;
        gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // The nearest depths are already stored, so the colour pass only compares against them.
        // Both passes use the same vertex shader source and matrix, which the comparison for equal
        // depth relies on.
        gl::DepthMask(GL_FALSE);
    } else {
        gl::DepthMask(GL_TRUE);
    }
    UseMeshProgram(f, view, false);
    DrawRuns(f, view.opaque, true, &view.position);
    // Depth writes go back on because a later view's depth clear would otherwise have no effect.
    // Culling goes off for the sky and the blended quads.
    gl::DepthMask(GL_TRUE);
    gl::Disable(GL_CULL_FACE);
    cull_ = false;
    gl::BindVertexArray(0);
}

void GlRenderer::DrawSky(const engine::FrameDescription& f, const engine::RenderView& view) {
    // on the far plane, behind everything: only the pixels no mesh covered are shaded
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::DepthMask(GL_FALSE);
    // The sky replaces what is behind it instead of mixing with it. Blending is turned on again at
    // the end for the blended items.
    gl::Disable(GL_BLEND);
    gl::Disable(GL_CULL_FACE);
    gl::UseProgram(skyProgram_);
    // With the inverse matrix a point on the screen can be turned back into a direction in the
    // world.
    Matrix4x4 inv = view.viewProjection.inverse();
    gl::UniformMatrix4fv(skyInv_, 1, GL_FALSE, inv.m);
    gl::Uniform3f(skyCam_, view.position.x, view.position.y, view.position.z);
    gl::Uniform3f(skyTop_, f.skyTop.r, f.skyTop.g, f.skyTop.b);
    gl::Uniform3f(skyHorizon_, f.skyHorizon.r, f.skyHorizon.g, f.skyHorizon.b);
    // With a sky, the view's background colour serves as the colour below the horizon.
    Color g = view.background;
    gl::Uniform3f(skyGround_, g.r, g.g, g.b);
    gl::BindVertexArray(skyVao_);
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    gl::BindVertexArray(0);
    ++stats_.drawCalls;
    gl::DepthMask(GL_TRUE);
    gl::Enable(GL_BLEND);
}

// Draws the scene's depth as seen from the sun. shadowDrawn_ starts false and is set only after
// the map has been filled, so an early return leaves the lit passes without shadows.
void GlRenderer::DrawShadowMap(const engine::FrameDescription& f) {
    shadowDrawn_ = false;
    if (!hasSun_ || !sun_.shadows || f.shadowQuality == engine::ShadowQuality::Off || f.shadowCasters.empty() ||
        f.views.empty())
        return;
    const int size = f.shadowQuality == engine::ShadowQuality::High ? 2048 : 1024;
    // The texture is given new storage only when the quality asks for another size, not on every
    // frame.
    if (size != shadowSize_) {
        if (!shadowTex_) gl::GenTextures(1, &shadowTex_);
        gl::BindTexture(GL_TEXTURE_2D, shadowTex_);
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                       nullptr);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // With comparison on, a lookup answers whether a depth passes instead of returning it, and
        // linear filtering can blend neighbouring answers into a softer edge.
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        if (!shadowFbo_) gl::GenFramebuffers(1, &shadowFbo_);
        gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
        // This framebuffer has a depth texture and no colour, so drawing and reading of colour are
        // switched off for it.
        const unsigned none = GL_NONE;
        gl::DrawBuffers(1, &none);
        gl::ReadBuffer(GL_NONE);
        if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
            engine::Debug::LogWarning("The OpenGL driver refused the shadow map; shadows are off.");
            gl::DeleteFramebuffers(1, &shadowFbo_);
            gl::DeleteTextures(1, &shadowTex_);
            shadowFbo_ = shadowTex_ = 0;
            shadowSize_ = -1;
            return;
        }
        shadowSize_ = size;
    }
    if (shadowSize_ <= 0) return;

    // The map covers a sphere around the near part of the first perspective view. A sphere keeps its size as the
    // camera turns, and its centre is snapped to whole texels of the light's fixed frame, so shadow edges do not
    // crawl while the camera moves.
    const engine::RenderView* view = &f.views.front();
    for (const auto& v : f.views)
        if (!v.orthographic) {
            view = &v;
            break;
        }
    // Shadows reach at most 30 units from the camera. A far plane at 1000 would spread the same
    // texels so thin that edges turn coarse.
    const float reach = std::min(view->farPlane, 30.0f);
    Matrix4x4 inv = view->viewProjection.inverse();
    Vector3 corners[8];
    Vector3 centre{};
    // The bits of i pick the corner: i = 2 gives x = -1 and y = 1. Points a and b are that corner
    // on the near and the far plane.
    for (int i = 0; i < 4; ++i) {
        float x = (i & 1) ? 1.0f : -1.0f, y = (i & 2) ? 1.0f : -1.0f;
        Vector3 a = inv.MultiplyPoint({x, y, -1}), b = inv.MultiplyPoint({x, y, 1});
        float da = Vector3::Dot(a - view->position, view->forward),
              db = Vector3::Dot(b - view->position, view->forward);
        // How far along the edge from a to b the reach lies. Depths of 0.3 and 100 with a reach of
        // 30 give 29.7 / 99.7, about 0.3. If the two depths hardly differ, dividing is pointless
        // and the far corner is taken.
        float t = db - da > 1e-4f ? engine::Mathf::Clamp01((reach - da) / (db - da)) : 1.0f;
        corners[i] = a;
        corners[i + 4] = a + (b - a) * t;
    }
    for (auto& c : corners) centre += c;
    centre = centre / 8.0f;
    float radius = 0;
    for (auto& c : corners) radius = std::max(radius, Vector3::Distance(c, centre));
    // Rounded up to half units, 17.2 to 17.5 for instance. Tiny changes in the computed radius
    // would otherwise change the texel size from frame to frame and undo the snapping.
    radius = std::ceil(radius * 2.0f) * 0.5f;
    Vector3 dir = sun_.direction.normalized();
    // A sun shining almost straight down is nearly parallel to the usual up vector, which would
    // leave the rotation undefined, so z is used as up instead.
    Vector3 up = std::abs(dir.y) > 0.99f ? Vector3{0, 0, 1} : Vector3{0, 1, 0};
    Matrix4x4 lightView = Matrix4x4::TRS({}, engine::Quaternion::LookRotation(dir, up), Vector3::one()).inverse();
    Vector3 c = lightView.MultiplyPoint3x4(centre);
    // World units per texel: a radius of 16 on a map of 1024 gives 32 / 1024 = 0.03125. A left
    // edge at -10.02 then snaps to -321 texels, or -10.03125.
    const float texel = 2.0f * radius / static_cast<float>(shadowSize_);
    float left = std::floor((c.x - radius) / texel) * texel, bottom = std::floor((c.y - radius) / texel) * texel;
    // casters up to 60 units towards the sun from the covered sphere still throw their shadow into it
    Matrix4x4 proj =
        Matrix4x4::Ortho(left, left + 2 * radius, bottom, bottom + 2 * radius, c.z - radius - 60.0f, c.z + radius);
    shadowViewProj_ = proj * lightView;
    // Moves the map's -1 to 1 range to the 0 to 1 of texture coordinates and stored depth: -1
    // becomes 0, 0 becomes 0.5 and 1 stays 1.
    Matrix4x4 bias;
    bias.at(0, 0) = bias.at(1, 1) = bias.at(2, 2) = 0.5f;
    bias.at(0, 3) = bias.at(1, 3) = bias.at(2, 3) = 0.5f;
    shadowMatrix_ = bias * shadowViewProj_;

    gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    gl::Viewport(0, 0, shadowSize_, shadowSize_);
    gl::Disable(GL_SCISSOR_TEST);
    gl::Disable(GL_BLEND);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    gl::DepthMask(GL_TRUE);
    gl::Clear(GL_DEPTH_BUFFER_BIT);
    // Pushes the stored depth slightly away from the light, so that rounding does not make a lit
    // surface shadow itself in stripes.
    gl::Enable(GL_POLYGON_OFFSET_FILL);
    gl::PolygonOffset(1.5f, 3.0f);
    UseMeshProgram(f, *view, true, &shadowViewProj_);
    // only what lies inside the light's box
    Matrix4x4 lv = shadowViewProj_;
    casters_.clear();
    for (uint32_t i : f.shadowCasters) {
        const auto& d = f.meshes[i];
        Vector3 lc = lv.MultiplyPoint3x4(d.bounds.center);
        // The radius of a sphere around the caster's box, brought into the map's -1 to 1 range.
        // Adding up the absolute entries of a row gives at least that row's true scale, so a
        // caster may be kept needlessly but none is dropped that reaches into the map's sides.
        float ext = d.bounds.extents.magnitude() *
                    std::max(std::abs(lv.at(0, 0)) + std::abs(lv.at(0, 1)) + std::abs(lv.at(0, 2)),
                             std::abs(lv.at(1, 0)) + std::abs(lv.at(1, 1)) + std::abs(lv.at(1, 2)));
        if (lc.x + ext < -1 || lc.x - ext > 1 || lc.y + ext < -1 || lc.y - ext > 1) continue;
        casters_.push_back(i);
    }
    // List order is kept, with no eye to sort by: nothing is shaded here, so hidden surfaces cost
    // little.
    DrawRuns(f, casters_, false, nullptr);
    gl::Disable(GL_POLYGON_OFFSET_FILL);
    gl::BindVertexArray(0);
    // Later drawing must go to the window again; Render restores the viewport after this returns.
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    shadowDrawn_ = true;
}

void GlRenderer::DrawTransparent(const engine::FrameDescription& f, const engine::RenderView& view) {
    if (view.transparent.empty()) return;
    // Blended things are still tested against the opaque depth but do not write their own, so they
    // do not hide each other and the order of the list decides what lies on top.
    gl::DepthMask(GL_FALSE);
    const Matrix4x4& vp = view.viewProjection;
    BeginBatch(vp);
    // The camera's own right and up axes in world space, shared by every particle so that each one
    // faces the screen.
    Matrix4x4 camWorld = view.view.inverse();
    Vector3 right = camWorld.MultiplyVector({1, 0, 0}).normalized(),
            up = camWorld.MultiplyVector({0, 1, 0}).normalized();
    Vector3 fwd = view.forward;
    batch_.reserve(view.transparent.size() * 6);
    auto sprite = [&](const engine::SpriteDraw& s) {
        if (!s.sprite) return;
        const engine::Sprite& sp = *s.sprite;
        Vector2 lo = sp.localMin(), hi = sp.localMax();
        const Matrix4x4& m = s.world;
        Rect uv;
        unsigned tex = SpriteTexture(sp, uv);
        float u0 = uv.x, u1 = uv.xMax(), v0 = uv.y, v1 = uv.yMax();
        // Swapping texture coordinates mirrors the picture and leaves the quad where it is.
        if (s.flipX) std::swap(u0, u1);
        if (s.flipY) std::swap(v0, v1);
        Color c = s.color;
        auto corner = [&](float x, float y, float u, float v) {
            Vector3 p = m.MultiplyPoint3x4({x, y, 0});
            return Vertex{p.x, p.y, p.z, u, v, c.r, c.g, c.b, c.a};
        };
        PushQuad(tex, corner(lo.x, lo.y, u0, v0), corner(hi.x, lo.y, u1, v0), corner(hi.x, hi.y, u1, v1),
                 corner(lo.x, hi.y, u0, v1));
        ++stats_.sprites;
    };
    for (const auto& it : view.transparent) {
        switch (it.kind) {
            case engine::TransparentItem::Sprite:
                sprite(f.sprites[it.index]);
                break;
            case engine::TransparentItem::Line: {
                const auto& l = f.lines[it.index];
                const Vector3* pts = f.linePoints.data() + l.firstPoint;
                float total = 0;
                // The whole length is needed first, since widths and colours run from start to end
                // by distance, not by number of points. A line with fewer than two points, or with
                // all its points in one place, ends up at 0 and is skipped.
                for (uint32_t i = 1; i < l.pointCount; ++i) total += (pts[i] - pts[i - 1]).magnitude();
                if (total <= 0) break;
                Color tint = l.material ? l.material->color : Color::white();
                unsigned tex = l.material && l.material->mainTexture ? TextureFor(l.material->mainTexture) : white_;
                // the material's offset slides its texture along the line (dashes that run)
                const float shift = l.material ? l.material->mainTextureOffset.x : 0.0f;
                float along = 0;
                for (uint32_t i = 1; i < l.pointCount; ++i) {
                    Vector3 a = pts[i - 1], b = pts[i];
                    float len = (b - a).magnitude();
                    // A repeated point makes a segment without a direction.
                    if (len <= 0) continue;
                    // Where the segment starts and ends as a share of the line: after a segment of
                    // 3, one of length 1 runs from 0.75 to 1.
                    float ta = along / total, tb = (along + len) / total;
                    // the strip faces the camera: its width lies across the segment and the view direction
                    Vector3 side = Vector3::Cross(b - a, fwd);
                    // A segment pointing straight along the view has no sideways direction of its
                    // own, so the camera's right is used.
                    side = side.magnitude() > 1e-6f ? side.normalized() : right;
                    float wa = engine::Mathf::Lerp(l.startWidth, l.endWidth, ta) * 0.5f;
                    float wb = engine::Mathf::Lerp(l.startWidth, l.endWidth, tb) * 0.5f;
                    Color ca = Mul(Color::Lerp(l.startColor, l.endColor, ta), tint);
                    Color cb = Mul(Color::Lerp(l.startColor, l.endColor, tb), tint);
                    // Texture along the line follows real length, so the pattern does not stretch
                    // with longer lines: from 3 to 4 units at a scale of 0.5 gives u from 1.5 to
                    // 2.
                    float ua = along * l.textureScale + shift, ub = (along + len) * l.textureScale + shift;
                    auto v = [](Vector3 p, float u, float vv, Color c) {
                        return Vertex{p.x, p.y, p.z, u, vv, c.r, c.g, c.b, c.a};
                    };
                    PushQuad(tex, v(a - side * wa, ua, 0, ca), v(b - side * wb, ub, 0, cb), v(b + side * wb, ub, 1, cb),
                             v(a + side * wa, ua, 1, ca));
                    along += len;
                }
                break;
            }
            case engine::TransparentItem::Particles:
                // One item stands for count neighbouring particles from index on. They all use the
                // same dot texture, so they stay in one batch.
                for (uint32_t k = 0; k < it.count; ++k) {
                    const auto& p = f.particles[it.index + k];
                    Color c = p.color;
                    float half = p.size * 0.5f;
                    Vector3 r = right * half, u = up * half;
                    auto v = [&](Vector3 q, float uu, float vv) {
                        return Vertex{q.x, q.y, q.z, uu, vv, c.r, c.g, c.b, c.a};
                    };
                    PushQuad(dot_, v(p.position - r - u, 0, 0), v(p.position + r - u, 1, 0),
                             v(p.position + r + u, 1, 1), v(p.position - r + u, 0, 1));
                }
                break;
            case engine::TransparentItem::Mesh:
                // a see-through mesh between blended quads: what is queued goes first, then the mesh
                Flush();
                // A fresh pass is needed for each such mesh, because the batch has changed the
                // program and the texture on unit 0 since the last one.
                UseMeshProgram(f, view, false);
                // a faded wall shows its near side only: its far side too would double what stands in the way
                if (f.meshes[it.index].alpha < 1.0f) {
                    gl::Enable(GL_CULL_FACE);
                    gl::FrontFace(GL_CW);
                    gl::CullFace(GL_BACK);
                    cull_ = true;
                }
                DrawRuns(f, {it.index}, true, nullptr);
                cull_ = false;
                gl::Disable(GL_CULL_FACE);  // the blended quads after it face either way
                gl::BindVertexArray(0);
                // Brings back the sprite program, its matrix and the batch's vertex array for the
                // items that follow.
                BeginBatch(vp);
                break;
        }
    }
    // The last quads must be drawn before depth writes are turned on again.
    Flush();
    gl::DepthMask(GL_TRUE);
}

// --- the UI ---

void GlRenderer::SetClip(std::optional<Rect> clip) {
    // Setting the same clip again costs nothing and does not break up the batch. Otherwise the
    // queued quads are drawn first, as they belong to the old clip.
    if (clip == clip_) return;
    Flush();
    clip_ = clip;
    if (!clip) {
        gl::Disable(GL_SCISSOR_TEST);
        return;
    }
    gl::Enable(GL_SCISSOR_TEST);
    // Edges are rounded outwards so that partly covered pixels stay visible: 10.4 to 20.2 becomes
    // 10 to 21, a width of 11. An inside-out clip is held at size 0, since GL rejects negative
    // sizes.
    int x0 = static_cast<int>(std::floor(clip->x)), y0 = static_cast<int>(std::floor(clip->y));
    int x1 = static_cast<int>(std::ceil(clip->xMax())), y1 = static_cast<int>(std::ceil(clip->yMax()));
    gl::Scissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

void GlRenderer::DrawUi(const engine::FrameDescription& f) {
    if (f.ui.commands.empty()) return;
    gl::Disable(GL_DEPTH_TEST);
    // a double-sided mesh drawn last leaves culling on; the UI's quads face either way
    gl::Disable(GL_CULL_FACE);
    gl::Enable(GL_BLEND);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    BeginBatch(Matrix4x4::Ortho(0, static_cast<float>(f.screenWidth), 0, static_cast<float>(f.screenHeight), -1, 1));
    // The views leave the scissor test off, and the remembered clip has to agree with that or the
    // first SetClip could wrongly return early.
    clip_.reset();
    const engine::GameObject* lastOwner = nullptr;
    for (const auto& cmd : f.ui.commands) {
        if (cmd.type == engine::UiCommand::Quad || cmd.type == engine::UiCommand::Triangles ||
            cmd.type == engine::UiCommand::Text) {
            // Neighbouring commands from one owner count as a single element, for example a
            // button's background and its text.
            if (cmd.owner != lastOwner) ++stats_.uiElements;
            lastOwner = cmd.owner;
        }
        switch (cmd.type) {
            case engine::UiCommand::Clip:
                SetClip(cmd.rect);
                break;
            case engine::UiCommand::NoClip:
                SetClip(std::nullopt);
                break;
            case engine::UiCommand::Quad: {
                Rect uv{0, 0, 1, 1};
                unsigned tex = cmd.shape == engine::UiShape::Disc ? disc_ : white_;
                // A sprite takes precedence over the shape; the disc is used only without one.
                if (cmd.sprite) tex = SpriteTexture(*cmd.sprite, uv);
                // The command's uv is relative to the sprite, so it is nested into the sprite's
                // place: a place starting at 0.5 and 0.2 wide with a uv from 0.5 and 0.5 wide
                // gives x = 0.6 and width 0.1.
                Rect part{uv.x + cmd.uv.x * uv.width, uv.y + cmd.uv.y * uv.height, cmd.uv.width * uv.width,
                          cmd.uv.height * uv.height};
                ScreenQuad(tex, cmd.rect, part, cmd.color);
                break;
            }
            case engine::UiCommand::Triangles: {
                Rect uv{0, 0, 1, 1};
                unsigned tex = cmd.sprite ? SpriteTexture(*cmd.sprite, uv) : white_;
                Color c = cmd.color;
                // Vertices left over after the last full triangle are ignored.
                for (uint32_t i = 0; i + 2 < cmd.count; i += 3) {
                    Vertex tri[3];
                    for (int k = 0; k < 3; ++k) {
                        const auto& q = f.ui.vertices[cmd.first + i + static_cast<uint32_t>(k)];
                        tri[k] = {
                            q.position.x, q.position.y, 0,  uv.x + q.uv.x * uv.width, uv.y + q.uv.y * uv.height, c.r,
                            c.g,          c.b,          c.a};
                    }
                    Push(tex, tri, 3);
                }
                break;
            }
            case engine::UiCommand::Text:
                DrawText(f.ui.texts[cmd.first]);
                break;
        }
    }
    // Draws what is still queued under the last clip and turns the scissor test off, so the
    // overlay can use the whole screen.
    SetClip(std::nullopt);
    Flush();
}

void GlRenderer::DrawText(const engine::TextRun& t) {
    // Empty or fully transparent text returns before any layout work is done.
    if (t.text.empty() || t.color.a <= 0) return;
    Rect r = t.rect;
    const TextLayout& layout = text_.Layout(t.text, t.rich, t.fontSize, t.scale, r.width, t.font);
    if (layout.quads.empty()) return;
    // The alignment is read as a number that goes along each row in turn: 5 gives column 2 and row
    // 1, the middle right.
    int a = static_cast<int>(t.alignment);
    int col = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
    // The top edge of the whole block, with y pointing up. Centred text 40 high in a rectangle
    // whose middle is at 100 starts at 120.
    float top = row == 0 ? r.yMax() : row == 1 ? r.center().y + layout.height * 0.5f : r.y + layout.height;
    // Whole pixels keep glyph edges sharp; a half-pixel position would blur them between
    // neighbours. The left edge is rounded for the same reason.
    top = std::round(top);
    for (size_t line = 0; line < layout.lineStarts.size(); ++line) {
        size_t begin = layout.lineStarts[line];
        // A line ends where the next begins, and the last one takes the remaining quads.
        size_t end = line + 1 < layout.lineStarts.size() ? layout.lineStarts[line + 1] : layout.quads.size();
        float lw = layout.lineWidths[line];
        float left = col == 0 ? r.x : col == 1 ? r.center().x - lw * 0.5f : r.xMax() - lw;
        left = std::round(left);
        for (size_t i = begin; i < end; ++i) {
            const auto& q = layout.quads[i];
            Color c = q.colored ? q.color : t.color;
            // A glyph with its own colour keeps it and takes only the run's alpha, so coloured
            // words fade together with the rest.
            if (q.colored) c.a *= t.color.a;
            // Layout counts y downwards from the block's top, while the screen counts upwards:
            // with top at 120, a quad at y = 10 that is 12 high has its lower edge at 98.
            Rect box{left + q.x, top - q.y - q.height, q.width, q.height};
            ScreenQuad(q.texture, box, {0, 1, 1, -1}, c);
        }
    }
}

// Adds to the current batch, so a batch with a screen matrix must be open, as it is while the
// overlay runs. The same holds for FillDisc and DrawLabel.
void GlRenderer::FillRect(Rect r, Color c) {
    ScreenQuad(white_, r, {0, 0, 1, 1}, c);
}
void GlRenderer::FillDisc(Rect r, Color c) {
    ScreenQuad(disc_, r, {0, 0, 1, 1}, c);
}

// Places text by the same rules as DrawText, for callers without a text run. Markup is always
// read, and px is used at a scale of 1.
void GlRenderer::DrawLabel(const std::string& text, Rect r, float px, Color c, engine::TextAnchor anchor) {
    const TextLayout& layout = text_.Layout(text, true, px, 1.0f, r.width);
    int a = static_cast<int>(anchor);
    int col = a % 3, row = a / 3;
    float top = std::round(row == 0 ? r.yMax() : row == 1 ? r.center().y + layout.height * 0.5f : r.y + layout.height);
    for (size_t line = 0; line < layout.lineStarts.size(); ++line) {
        size_t begin = layout.lineStarts[line];
        size_t end = line + 1 < layout.lineStarts.size() ? layout.lineStarts[line + 1] : layout.quads.size();
        float lw = layout.lineWidths[line];
        float left = std::round(col == 0 ? r.x : col == 1 ? r.center().x - lw * 0.5f : r.xMax() - lw);
        for (size_t i = begin; i < end; ++i) {
            const auto& q = layout.quads[i];
            Color qc = q.colored ? Color{q.color.r, q.color.g, q.color.b, q.color.a * c.a} : c;
            ScreenQuad(q.texture, {left + q.x, top - q.y - q.height, q.width, q.height}, {0, 1, 1, -1}, qc);
        }
    }
}

// Copies the window's picture into a new texture, or returns null when there is nothing to read.
// Call it after drawing and before the buffers are swapped, since a swap may leave the back buffer
// undefined.
std::shared_ptr<engine::Texture> GlRenderer::ReadPixels() {
    const int w = engine_.screenWidth, h = engine_.screenHeight;
    if (!ready_ || w <= 0 || h <= 0) return nullptr;
    auto tex = engine::Texture::Create(w, h);
    tex->name = "screenshot";
    gl::PixelStorei(GL_PACK_ALIGNMENT, 4);
    int samples = 0;
    gl::GetIntegerv(GL_SAMPLES, &samples);
    unsigned fbo = 0, colour = 0;
    if (samples > 1) {
        // A multisampled picture is resolved into a plain one first: read directly, a driver may hand back what
        // it resolved at the last swap, not what was just drawn.
        gl::GenRenderbuffers(1, &colour);
        gl::BindRenderbuffer(GL_RENDERBUFFER, colour);
        gl::RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        gl::GenFramebuffers(1, &fbo);
        gl::BindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
        gl::FramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        gl::BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        // Source and target rectangles are the same size because a multisampled picture cannot be
        // scaled while it is resolved.
        gl::BlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        gl::BindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    }
    gl::Finish();
    // GL delivers the bottom row first, the order in which TextureFor uploads textures, so the
    // rows are not turned over.
    gl::ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, tex->mutableData().data());
    if (fbo) {
        // Binding 0 to GL_FRAMEBUFFER resets both the read and the draw side, which the resolve
        // had set separately.
        gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl::DeleteFramebuffers(1, &fbo);
        gl::DeleteRenderbuffers(1, &colour);
    }
    // Alpha left over from blending would make parts of the screenshot see-through.
    for (auto& p : tex->mutableData()) p.a = 255;
    tex->Apply();
    return tex;
}

}  // namespace backends::sdl
