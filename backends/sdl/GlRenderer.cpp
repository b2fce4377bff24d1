#include "backends/sdl/GlRenderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "backends/sdl/GlFunctions.h"
#include "backends/sdl/TextRenderer.h"
#include "engine/core/Debug.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/LineRenderer.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"

namespace backends::sdl {

using engine::Color;
using engine::Matrix4x4;
using engine::Rect;
using engine::Vector2;
using engine::Vector3;

namespace {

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
const char* kSpriteFs = R"(
uniform sampler2D uTex;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv) * vColor; })";

// One light from above, a little from the left and from the viewer's side, and an ambient floor: enough to read
// the shape of a box or a character's limbs.
const char* kMeshVs = R"(
uniform mat4 uMvp;
uniform mat4 uModel;
in vec3 aPos;
in vec3 aNormal;
in vec2 aUv;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vNormal = mat3(transpose(inverse(uModel))) * aNormal;
    vUv = aUv;
    gl_Position = uMvp * vec4(aPos, 1.0);
})";
const char* kMeshFs = R"(
uniform vec4 uColor;
uniform sampler2D uTex;
uniform vec3 uLight;
in vec3 vNormal;
in vec2 vUv;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    float lit = 0.38 + 0.62 * max(dot(n, -uLight), 0.0);
    vec4 t = texture(uTex, vUv);
    fragColor = vec4(uColor.rgb * t.rgb * lit, uColor.a * t.a);
})";

unsigned Compile(unsigned type, const char* body, bool gles, std::string& error) {
    std::string src = gles ? "#version 300 es\nprecision mediump float;\n" : "#version 330 core\n";
    src += body;
    const char* p = src.c_str();
    unsigned s = gl::CreateShader(type);
    gl::ShaderSource(s, 1, &p, nullptr);
    gl::CompileShader(s);
    int ok = 0;
    gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl::GetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("A shader did not compile: ") + log;
        gl::DeleteShader(s);
        return 0;
    }
    return s;
}

unsigned Link(const char* vs, const char* fs, const std::vector<const char*>& attributes, bool gles,
              std::string& error) {
    unsigned v = Compile(GL_VERTEX_SHADER, vs, gles, error);
    if (!v) return 0;
    unsigned f = Compile(GL_FRAGMENT_SHADER, fs, gles, error);
    if (!f) {
        gl::DeleteShader(v);
        return 0;
    }
    unsigned p = gl::CreateProgram();
    gl::AttachShader(p, v);
    gl::AttachShader(p, f);
    for (size_t i = 0; i < attributes.size(); ++i) gl::BindAttribLocation(p, static_cast<unsigned>(i), attributes[i]);
    gl::LinkProgram(p);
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

struct MeshVertex {
    float x, y, z, nx, ny, nz, u, v;
};

// The built-in shapes at their usual sizes: a unit cube, a 10 x 10 floor plane facing up, a unit quad facing the
// viewer (-z), a sphere of diameter 1 and a capsule 2 high and 1 wide.
void BuildPrimitive(engine::PrimitiveType t, std::vector<MeshVertex>& vs, std::vector<uint32_t>& is) {
    using engine::PrimitiveType;
    auto quad = [&](Vector3 o, Vector3 du, Vector3 dv, Vector3 n) {
        uint32_t b = static_cast<uint32_t>(vs.size());
        for (int k = 0; k < 4; ++k) {
            float u = (k == 1 || k == 2) ? 1.0f : 0.0f, v = (k >= 2) ? 1.0f : 0.0f;
            Vector3 p = o + du * u + dv * v;
            vs.push_back({p.x, p.y, p.z, n.x, n.y, n.z, u, v});
        }
        is.insert(is.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    };
    auto rings = [&](float radius, float halfBody) {
        const int slices = 24, stacks = 16;  // stacks per whole sphere; the capsule splits it at the equator
        for (int i = 0; i <= stacks; ++i) {
            float phi = static_cast<float>(i) / stacks * engine::Mathf::PI;  // 0 at the top
            float y = std::cos(phi), r = std::sin(phi);
            float offset = halfBody > 0 ? (i <= stacks / 2 ? halfBody : -halfBody) : 0;
            for (int j = 0; j <= slices; ++j) {
                float th = static_cast<float>(j) / slices * 2.0f * engine::Mathf::PI;
                Vector3 n{r * std::cos(th), y, r * std::sin(th)};
                vs.push_back({n.x * radius, n.y * radius + offset, n.z * radius, n.x, n.y, n.z,
                              static_cast<float>(j) / slices, 1.0f - static_cast<float>(i) / stacks});
            }
        }
        auto ringCount = static_cast<uint32_t>(stacks + 1);
        // the capsule's equator is drawn twice (top and bottom half), joined by the body's side
        for (uint32_t i = 0; i + 1 < ringCount; ++i)
            for (uint32_t j = 0; j < static_cast<uint32_t>(slices); ++j) {
                uint32_t a = i * (slices + 1) + j, b = a + slices + 1;
                is.insert(is.end(), {a, b, a + 1, a + 1, b, b + 1});
            }
        if (halfBody > 0) {
            // body: repeat the equator ring at both heights
            uint32_t base = static_cast<uint32_t>(vs.size());
            for (int k = 0; k < 2; ++k)
                for (int j = 0; j <= slices; ++j) {
                    float th = static_cast<float>(j) / slices * 2.0f * engine::Mathf::PI;
                    float nx = std::cos(th), nz = std::sin(th);
                    vs.push_back({nx * radius, k == 0 ? halfBody : -halfBody, nz * radius, nx, 0, nz,
                                  static_cast<float>(j) / slices, k == 0 ? 0.75f : 0.25f});
                }
            for (uint32_t j = 0; j < static_cast<uint32_t>(slices); ++j) {
                uint32_t a = base + j, b = a + slices + 1;
                is.insert(is.end(), {a, b, a + 1, a + 1, b, b + 1});
            }
        }
    };
    switch (t) {
        case PrimitiveType::Cube:
            quad({-0.5f, -0.5f, -0.5f}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
            quad({0.5f, -0.5f, 0.5f}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1});
            quad({0.5f, -0.5f, -0.5f}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0});
            quad({-0.5f, -0.5f, 0.5f}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0});
            quad({-0.5f, 0.5f, -0.5f}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0});
            quad({-0.5f, -0.5f, 0.5f}, {1, 0, 0}, {0, 0, -1}, {0, -1, 0});
            break;
        case PrimitiveType::Plane:
            quad({-5, 0, -5}, {10, 0, 0}, {0, 0, 10}, {0, 1, 0});
            break;
        case PrimitiveType::Quad:
            quad({-0.5f, -0.5f, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
            break;
        case PrimitiveType::Sphere:
            rings(0.5f, 0);
            break;
        case PrimitiveType::Capsule:
            rings(0.5f, 0.5f);
            break;
        case PrimitiveType::Custom:
            break;
    }
}

void UploadMesh(const std::vector<MeshVertex>& vs, const std::vector<uint32_t>& is, unsigned& vao, unsigned& vbo,
                unsigned& ibo) {
    if (!vao) gl::GenVertexArrays(1, &vao);
    if (!vbo) gl::GenBuffers(1, &vbo);
    if (!ibo) gl::GenBuffers(1, &ibo);
    gl::BindVertexArray(vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vs.size() * sizeof(MeshVertex)), vs.data(), GL_STATIC_DRAW);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(is.size() * sizeof(uint32_t)), is.data(),
                   GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    gl::BindVertexArray(0);
}

Color Mul(Color a, Color b) {
    return a * b;
}

}  // namespace

GlRenderer::GlRenderer(engine::Engine& engine, TextRenderer& text, bool gles)
    : engine_(engine), text_(text), gles_(gles) {}

GlRenderer::~GlRenderer() {
    Shutdown();
}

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

bool GlRenderer::Init(std::string& error) {
    spriteProgram_ = Link(kSpriteVs, kSpriteFs, {"aPos", "aUv", "aColor"}, gles_, error);
    if (!spriteProgram_) return false;
    meshProgram_ = Link(kMeshVs, kMeshFs, {"aPos", "aNormal", "aUv"}, gles_, error);
    if (!meshProgram_) return false;
    spriteMatrix_ = gl::GetUniformLocation(spriteProgram_, "uMatrix");
    spriteTex_ = gl::GetUniformLocation(spriteProgram_, "uTex");
    meshMvp_ = gl::GetUniformLocation(meshProgram_, "uMvp");
    meshModel_ = gl::GetUniformLocation(meshProgram_, "uModel");
    meshColor_ = gl::GetUniformLocation(meshProgram_, "uColor");
    meshTex_ = gl::GetUniformLocation(meshProgram_, "uTex");
    meshLight_ = gl::GetUniformLocation(meshProgram_, "uLight");

    gl::GenVertexArrays(1, &batchVao_);
    gl::GenBuffers(1, &batchVbo_);
    gl::BindVertexArray(batchVao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, batchVbo_);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
    gl::BindVertexArray(0);

    const uint32_t whitePixel = 0xffffffffu;
    white_ = MakeTexture(1, 1, &whitePixel, false);
    // a soft dot for particles and a hard-edged disc for handles, both white with alpha
    const int n = 64;
    std::vector<uint8_t> soft(n * n * 4), hard(n * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
            float d = std::sqrt(dx * dx + dy * dy);
            float s = engine::Mathf::Clamp01(1.0f - d);
            float h = engine::Mathf::Clamp01((1.0f - d) * n * 0.5f);
            size_t i = static_cast<size_t>(y * n + x) * 4;
            soft[i] = soft[i + 1] = soft[i + 2] = hard[i] = hard[i + 1] = hard[i + 2] = 255;
            soft[i + 3] = static_cast<uint8_t>(s * s * 255);
            hard[i + 3] = static_cast<uint8_t>(h * 255);
        }
    dot_ = MakeTexture(n, n, soft.data(), true);
    disc_ = MakeTexture(n, n, hard.data(), true);

    for (int t = 0; t < 5; ++t) {
        std::vector<MeshVertex> vs;
        std::vector<uint32_t> is;
        BuildPrimitive(static_cast<engine::PrimitiveType>(t), vs, is);
        UploadMesh(vs, is, primitives_[t].vao, primitives_[t].vbo, primitives_[t].ibo);
        primitives_[t].indexCount = static_cast<int>(is.size());
    }
    ready_ = true;
    return true;
}

void GlRenderer::Shutdown() {
    if (!ready_) return;
    ready_ = false;
    for (auto& [k, t] : textures_) gl::DeleteTextures(1, &t.id);
    textures_.clear();
    atlas_.Clear();
    auto freeMesh = [](GlMesh& m) {
        gl::DeleteVertexArrays(1, &m.vao);
        gl::DeleteBuffers(1, &m.vbo);
        gl::DeleteBuffers(1, &m.ibo);
        m = {};
    };
    for (auto& [k, m] : customMeshes_) freeMesh(m.gl);
    customMeshes_.clear();
    for (auto& m : primitives_) freeMesh(m);
    unsigned own[] = {white_, dot_, disc_};
    gl::DeleteTextures(3, own);
    gl::DeleteVertexArrays(1, &batchVao_);
    gl::DeleteBuffers(1, &batchVbo_);
    gl::DeleteProgram(spriteProgram_);
    gl::DeleteProgram(meshProgram_);
}

// --- textures and meshes from the scene ---

unsigned GlRenderer::TextureFor(const std::shared_ptr<engine::Texture>& tex) {
    if (!tex || tex->width() <= 0 || tex->height() <= 0) return white_;
    auto& e = textures_[tex.get()];
    if (e.source.expired()) {
        // a new picture, or a new one at the address of one that is gone
        if (e.id) gl::DeleteTextures(1, &e.id);
        e = {};
        e.source = tex;
    }
    e.lastUsed = frame_;
    if (!e.id || e.version != tex->version()) {
        if (!e.id) gl::GenTextures(1, &e.id);
        gl::BindTexture(GL_TEXTURE_2D, e.id);
        gl::PixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // rows bottom first, which is where GL's t = 0 is
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->width(), tex->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                       tex->data().data());
        bool linear = tex->filterMode == engine::FilterMode::Bilinear;
        int wrap = tex->wrapMode == engine::WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR : GL_NEAREST);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        e.version = tex->version();
    }
    return e.id;
}

unsigned GlRenderer::SpriteTexture(const engine::Sprite& sp, Rect& uv) {
    uv = {0, 0, 1, 1};
    if (!sp.texture || sp.texture->width() <= 0 || sp.texture->height() <= 0) return white_;
    const float tw = static_cast<float>(sp.texture->width()), th = static_cast<float>(sp.texture->height());
    // a rectangle reaching past the picture would read its atlas neighbours: it stops at the picture's edge
    float x0 = engine::Mathf::Clamp01(sp.rect.x / tw), x1 = engine::Mathf::Clamp01(sp.rect.xMax() / tw);
    float y0 = engine::Mathf::Clamp01(sp.rect.y / th), y1 = engine::Mathf::Clamp01(sp.rect.yMax() / th);
    TextureAtlas::Placement p;
    if (atlas_.Find(sp.texture, frame_, p)) {
        uv = {p.uv.x + x0 * p.uv.width, p.uv.y + y0 * p.uv.height, (x1 - x0) * p.uv.width, (y1 - y0) * p.uv.height};
        return p.texture;
    }
    uv = {sp.rect.x / tw, sp.rect.y / th, sp.rect.width / tw, sp.rect.height / th};
    return TextureFor(sp.texture);
}

const GlRenderer::GlMesh* GlRenderer::MeshFor(const engine::MeshRenderer& r) {
    const auto& mesh = r.mesh;
    if (!mesh) return nullptr;
    if (mesh->primitive != engine::PrimitiveType::Custom) return &primitives_[static_cast<int>(mesh->primitive)];
    if (mesh->vertices.empty() || mesh->triangles.size() < 3) return nullptr;
    // Meshes carry no change counter: a cheap hash of the data tells when to upload again.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    mix(mesh->vertices.data(), mesh->vertices.size() * sizeof(Vector3));
    mix(mesh->triangles.data(), mesh->triangles.size() * sizeof(int));
    auto& e = customMeshes_[mesh.get()];
    if (e.source.lock() != mesh) {
        e.source = mesh;
        e.hash = 0;
    }
    e.lastUsed = frame_;
    if (e.hash != h || !e.gl.vao) {
        std::vector<MeshVertex> vs(mesh->vertices.size());
        std::vector<Vector3> normals(mesh->vertices.size());
        std::vector<uint32_t> is;
        const int n = static_cast<int>(mesh->vertices.size());
        for (size_t t = 0; t + 2 < mesh->triangles.size(); t += 3) {
            int a = mesh->triangles[t], b = mesh->triangles[t + 1], c = mesh->triangles[t + 2];
            if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;  // a bad index is left out
            Vector3 fn = Vector3::Cross(mesh->vertices[b] - mesh->vertices[a], mesh->vertices[c] - mesh->vertices[a]);
            normals[a] += fn;
            normals[b] += fn;
            normals[c] += fn;
            is.insert(is.end(), {static_cast<uint32_t>(a), static_cast<uint32_t>(b), static_cast<uint32_t>(c)});
        }
        for (size_t i = 0; i < vs.size(); ++i) {
            Vector3 p = mesh->vertices[i], nn = normals[i].normalized();
            vs[i] = {p.x, p.y, p.z, nn.x, nn.y, nn.z, 0, 0};
        }
        UploadMesh(vs, is, e.gl.vao, e.gl.vbo, e.gl.ibo);
        e.gl.indexCount = static_cast<int>(is.size());
        e.hash = h;
    }
    return &e.gl;
}

void GlRenderer::Sweep() {
    // Pictures and meshes the scene has let go of leave the GPU too.
    atlas_.Sweep(frame_ > 600 ? frame_ - 600 : 0);
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.source.expired() || frame_ - it->second.lastUsed > 600) {
            gl::DeleteTextures(1, &it->second.id);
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
    Flush();
    gl::UseProgram(spriteProgram_);
    gl::UniformMatrix4fv(spriteMatrix_, 1, GL_FALSE, m.m);
    gl::Uniform1i(spriteTex_, 0);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindVertexArray(batchVao_);
}

void GlRenderer::Push(unsigned texture, const Vertex* v, size_t n) {
    if (texture != batchTexture_ && !batch_.empty()) Flush();
    batchTexture_ = texture;
    batch_.insert(batch_.end(), v, v + n);
}

void GlRenderer::PushQuad(unsigned texture, const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d) {
    const Vertex v[6] = {a, b, c, a, c, d};
    Push(texture, v, 6);
}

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

void GlRenderer::ScreenQuad(unsigned tex, Rect r, Rect uv, Color c) {
    auto v = [&](float x, float y, float u, float w) { return Vertex{x, y, 0, u, w, c.r, c.g, c.b, c.a}; };
    PushQuad(tex, v(r.x, r.y, uv.x, uv.y), v(r.xMax(), r.y, uv.xMax(), uv.y),
             v(r.xMax(), r.yMax(), uv.xMax(), uv.yMax()), v(r.x, r.yMax(), uv.x, uv.yMax()));
}

// --- the frame ---

enum Kind { kOther, kMesh, kSprite, kLine, kParticles, kCanvas };

int GlRenderer::KindOf(const engine::Component& c) {
    // dynamic_cast once per component type, then a table look-up: a board of a thousand pieces is gathered fast
    auto [it, fresh] = kinds_.try_emplace(std::type_index(typeid(c)), kOther);
    if (fresh) {
        if (dynamic_cast<const engine::MeshRenderer*>(&c))
            it->second = kMesh;
        else if (dynamic_cast<const engine::SpriteRenderer*>(&c))
            it->second = kSprite;
        else if (dynamic_cast<const engine::LineRenderer*>(&c))
            it->second = kLine;
        else if (dynamic_cast<const engine::ParticleSystem*>(&c))
            it->second = kParticles;
        else if (dynamic_cast<const engine::Canvas*>(&c))
            it->second = kCanvas;
    }
    return it->second;
}

void GlRenderer::Gather() {
    meshes_.clear();
    sprites_.clear();
    lines_.clear();
    particles_.clear();
    canvases_.clear();
    for (auto* c : engine_.FindObjectsOfType<engine::Component>()) {
        switch (KindOf(*c)) {
            case kMesh:
                meshes_.push_back(static_cast<engine::MeshRenderer*>(c));
                break;
            case kSprite:
                sprites_.push_back(static_cast<engine::SpriteRenderer*>(c));
                break;
            case kLine:
                lines_.push_back(static_cast<engine::LineRenderer*>(c));
                break;
            case kParticles:
                particles_.push_back(static_cast<engine::ParticleSystem*>(c));
                break;
            case kCanvas:
                canvases_.push_back(static_cast<engine::Canvas*>(c));
                break;
            default:
                break;
        }
    }
}

void GlRenderer::Draw() {
    if (!ready_) return;
    ++frame_;
    stats_ = {};
    const double start = Now();
    Gather();
    const int w = engine_.screenWidth, h = engine_.screenHeight;
    gl::Disable(GL_SCISSOR_TEST);
    gl::Disable(GL_CULL_FACE);
    gl::Viewport(0, 0, w, h);
    gl::DepthMask(GL_TRUE);
    engine::Camera* cam = engine::Camera::main();
    Color bg = cam ? cam->backgroundColor : Color::black();
    if (cam) {
        // outside a camera's part of the screen stays black
        gl::ClearColor(0, 0, 0, 1);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DrawWorld(*cam);
    } else {
        gl::ClearColor(bg.r, bg.g, bg.b, 1);
        gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    gl::Viewport(0, 0, w, h);
    DrawUi();
    if (overlay) {
        BeginBatch(Matrix4x4::Ortho(0, static_cast<float>(w), 0, static_cast<float>(h), -1, 1));
        overlay(*this);
        Flush();
    }
    text_.EndFrame();
    if (frame_ % 120 == 0) Sweep();
    if (unsigned err = gl::GetError(); err != GL_NO_ERROR && !reportedGlError_) {
        // said once: a driver that objects every frame would otherwise fill the log
        engine::Debug::LogWarning("The OpenGL driver reported error " + std::to_string(err) + " while drawing.");
        reportedGlError_ = true;
    }
    stats_.drawSeconds = Now() - start;
}

void GlRenderer::DrawWorld(engine::Camera& cam) {
    Rect px = cam.pixelRect();
    int x = static_cast<int>(std::lround(px.x)), y = static_cast<int>(std::lround(px.y));
    int w = static_cast<int>(std::lround(px.width)), h = static_cast<int>(std::lround(px.height));
    if (w <= 0 || h <= 0) return;
    gl::Viewport(x, y, w, h);
    gl::Enable(GL_SCISSOR_TEST);
    gl::Scissor(x, y, w, h);
    Color bg = cam.backgroundColor;
    gl::ClearColor(bg.r, bg.g, bg.b, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Matrix4x4 vp = cam.projectionMatrix() * cam.worldToCameraMatrix();
    gl::Enable(GL_BLEND);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    DrawMeshes(vp);
    DrawTransparent(cam, vp);
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_SCISSOR_TEST);
}

void GlRenderer::DrawMeshes(const Matrix4x4& vp) {
    auto& renderers = meshes_;
    if (renderers.empty()) return;
    gl::UseProgram(meshProgram_);
    gl::Uniform1i(meshTex_, 0);
    gl::ActiveTexture(GL_TEXTURE0);
    Vector3 light = Vector3{-0.3f, -1.0f, 0.45f}.normalized();
    gl::Uniform3f(meshLight_, light.x, light.y, light.z);
    gl::DepthMask(GL_TRUE);
    // see-through materials after the solid ones, so that what is behind them is already there
    std::stable_partition(renderers.begin(), renderers.end(), [](engine::MeshRenderer* r) {
        auto m = r->material();
        return !m || m->color.a >= 1.0f;
    });
    for (auto* r : renderers) {
        if (!r->enabled()) continue;
        const GlMesh* mesh = MeshFor(*r);
        if (!mesh || mesh->indexCount == 0) continue;
        auto mat = r->material();
        Color c = mat ? mat->color : Color::white();
        if (c.a < 1.0f) gl::DepthMask(GL_FALSE);
        Matrix4x4 model = r->transform().localToWorldMatrix();
        Matrix4x4 mvp = vp * model;
        gl::UniformMatrix4fv(meshMvp_, 1, GL_FALSE, mvp.m);
        gl::UniformMatrix4fv(meshModel_, 1, GL_FALSE, model.m);
        gl::Uniform4f(meshColor_, c.r, c.g, c.b, c.a);
        gl::BindTexture(GL_TEXTURE_2D, mat && mat->mainTexture ? TextureFor(mat->mainTexture) : white_);
        gl::BindVertexArray(mesh->vao);
        gl::DrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats_.drawCalls;
        ++stats_.meshes;
    }
    gl::DepthMask(GL_TRUE);
    gl::BindVertexArray(0);
}

void GlRenderer::DrawTransparent(engine::Camera& cam, const Matrix4x4& vp) {
    // Everything blended is sorted once: by sorting order, then from far to near along the camera's +z, and in
    // creation order where both tie, so that equal pieces keep a stable stacking.
    struct Item {
        int order;
        float depth;
        size_t seq;
        int kind;  // 0 sprite, 1 line, 2 particles
        engine::Component* c;
        Matrix4x4 world{};
    };
    std::vector<Item> items;
    Matrix4x4 view = cam.worldToCameraMatrix();
    size_t seq = 0;
    for (auto* s : sprites_) {
        if (!s->enabled() || !s->sprite) continue;
        Matrix4x4 m = s->transform().localToWorldMatrix();
        float z = view.MultiplyPoint3x4({m.at(0, 3), m.at(1, 3), m.at(2, 3)}).z;
        items.push_back({s->sortingOrder, z, seq++, 0, s, m});
    }
    for (auto* l : lines_) {
        if (!l->enabled() || l->points.size() < 2) continue;
        Vector3 c{};
        for (auto& p : l->points) c += p;
        c = c / static_cast<float>(l->points.size());
        if (!l->useWorldSpace) c = l->transform().TransformPoint(c);
        items.push_back({0, view.MultiplyPoint3x4(c).z, seq++, 1, l, {}});
    }
    for (auto* p : particles_) {
        if (!p->enabled() || p->particles().empty()) continue;
        items.push_back({0, view.MultiplyPoint3x4(p->transform().position()).z, seq++, 2, p, {}});
    }
    if (items.empty()) return;
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.order != b.order) return a.order < b.order;
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.seq < b.seq;
    });

    gl::DepthMask(GL_FALSE);
    BeginBatch(vp);
    Vector3 right = cam.transform().right(), up = cam.transform().up(), fwd = cam.transform().forward();
    batch_.reserve(items.size() * 6);
    for (const Item& it : items) {
        if (it.kind == 0) {
            auto* s = static_cast<engine::SpriteRenderer*>(it.c);
            const engine::Sprite& sp = *s->sprite;
            Vector2 lo = sp.localMin(), hi = sp.localMax();
            const Matrix4x4& m = it.world;
            Rect uv;
            unsigned tex = SpriteTexture(sp, uv);
            float u0 = uv.x, u1 = uv.xMax(), v0 = uv.y, v1 = uv.yMax();
            if (s->flipX) std::swap(u0, u1);
            if (s->flipY) std::swap(v0, v1);
            Color c = s->color;
            if (s->material) c = Mul(c, s->material->color);
            auto corner = [&](float x, float y, float u, float v) {
                Vector3 p = m.MultiplyPoint3x4({x, y, 0});
                return Vertex{p.x, p.y, p.z, u, v, c.r, c.g, c.b, c.a};
            };
            PushQuad(tex, corner(lo.x, lo.y, u0, v0), corner(hi.x, lo.y, u1, v0), corner(hi.x, hi.y, u1, v1),
                     corner(lo.x, hi.y, u0, v1));
            ++stats_.sprites;
        } else if (it.kind == 1) {
            auto* l = static_cast<engine::LineRenderer*>(it.c);
            std::vector<Vector3> pts = l->points;
            if (!l->useWorldSpace) {
                Matrix4x4 m = l->transform().localToWorldMatrix();
                for (auto& p : pts) p = m.MultiplyPoint3x4(p);
            }
            float total = 0;
            for (size_t i = 1; i < pts.size(); ++i) total += (pts[i] - pts[i - 1]).magnitude();
            if (total <= 0) continue;
            Color tint = l->material ? l->material->color : Color::white();
            unsigned tex = l->material && l->material->mainTexture ? TextureFor(l->material->mainTexture) : white_;
            float along = 0;
            for (size_t i = 1; i < pts.size(); ++i) {
                Vector3 a = pts[i - 1], b = pts[i];
                float len = (b - a).magnitude();
                if (len <= 0) continue;
                float ta = along / total, tb = (along + len) / total;
                // the strip faces the camera: its width lies across the segment and the view direction
                Vector3 side = Vector3::Cross(b - a, fwd);
                side = side.magnitude() > 1e-6f ? side.normalized() : right;
                float wa = engine::Mathf::Lerp(l->startWidth, l->endWidth, ta) * 0.5f;
                float wb = engine::Mathf::Lerp(l->startWidth, l->endWidth, tb) * 0.5f;
                Color ca = Mul(Color::Lerp(l->startColor, l->endColor, ta), tint);
                Color cb = Mul(Color::Lerp(l->startColor, l->endColor, tb), tint);
                float ua = along * l->textureScale, ub = (along + len) * l->textureScale;
                auto v = [](Vector3 p, float u, float vv, Color c) {
                    return Vertex{p.x, p.y, p.z, u, vv, c.r, c.g, c.b, c.a};
                };
                PushQuad(tex, v(a - side * wa, ua, 0, ca), v(b - side * wb, ub, 0, cb), v(b + side * wb, ub, 1, cb),
                         v(a + side * wa, ua, 1, ca));
                along += len;
            }
        } else {
            auto* ps = static_cast<engine::ParticleSystem*>(it.c);
            const float half = 0.08f;
            for (const auto& p : ps->particles()) {
                Color c = p.color;
                Vector3 r = right * half, u = up * half;
                auto v = [&](Vector3 q, float uu, float vv) {
                    return Vertex{q.x, q.y, q.z, uu, vv, c.r, c.g, c.b, c.a};
                };
                PushQuad(dot_, v(p.position - r - u, 0, 0), v(p.position + r - u, 1, 0), v(p.position + r + u, 1, 1),
                         v(p.position - r + u, 0, 1));
            }
        }
    }
    Flush();
    gl::DepthMask(GL_TRUE);
}

// --- the UI ---

void GlRenderer::SetClip(std::optional<Rect> clip) {
    if (clip == clip_) return;
    Flush();
    clip_ = clip;
    if (!clip) {
        gl::Disable(GL_SCISSOR_TEST);
        return;
    }
    gl::Enable(GL_SCISSOR_TEST);
    int x0 = static_cast<int>(std::floor(clip->x)), y0 = static_cast<int>(std::floor(clip->y));
    int x1 = static_cast<int>(std::ceil(clip->xMax())), y1 = static_cast<int>(std::ceil(clip->yMax()));
    gl::Scissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

void GlRenderer::DrawUi() {
    std::vector<engine::Canvas*> canvases;
    for (auto* c : canvases_)
        if (!c->transform().parent() || !c->transform().parent()->gameObject().GetComponentInParent<engine::Canvas>())
            canvases.push_back(c);
    if (canvases.empty()) return;
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](engine::Canvas* a, engine::Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    gl::Disable(GL_DEPTH_TEST);
    gl::Enable(GL_BLEND);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    BeginBatch(Matrix4x4::Ortho(0, static_cast<float>(engine_.screenWidth), 0, static_cast<float>(engine_.screenHeight),
                                -1, 1));
    clip_.reset();
    for (auto* c : canvases)
        if (c->enabled()) WalkUi(c->gameObject(), std::nullopt);
    SetClip(std::nullopt);
    Flush();
}

void GlRenderer::WalkUi(engine::GameObject& go, std::optional<Rect> clip) {
    if (!go.activeInHierarchy()) return;
    SetClip(clip);
    // The press and disabled looks of a button or a toggle tint the graphics on its own object.
    Color tint = Color::white();
    const auto* button = go.GetComponent<engine::Button>();
    const auto* toggle = go.GetComponent<engine::Toggle>();
    if ((button && !button->interactable) || (toggle && !toggle->interactable))
        tint = {0.78f, 0.78f, 0.78f, 0.5f};
    else if (button && button->pressed())
        tint = {0.7f, 0.7f, 0.7f, 1.0f};
    for (auto* img : go.GetComponents<engine::Image>())
        if (img->enabled()) DrawImage(*img, tint);
    for (auto* t : go.GetComponents<engine::Text>())
        if (t->enabled()) DrawText(*t);
    DrawSliderLike(go);
    if (auto* sr = go.GetComponent<engine::ScrollRect>(); sr && sr->enabled()) {
        if (auto* rt = go.GetComponent<engine::RectTransform>()) {
            Rect r = rt->screenRect();
            if (clip) {
                float x0 = std::max(r.x, clip->x), y0 = std::max(r.y, clip->y);
                float x1 = std::min(r.xMax(), clip->xMax()), y1 = std::min(r.yMax(), clip->yMax());
                r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
            }
            clip = r;
        }
    }
    for (auto* ch : go.transform().children()) {
        WalkUi(ch->gameObject(), clip);
        SetClip(clip);
    }
}

void GlRenderer::DrawImage(const engine::Image& img, Color tint) {
    Rect r = img.screenRect();
    if (r.width <= 0 || r.height <= 0) return;
    Color c = Mul(img.color, tint);
    if (c.a <= 0) return;
    ++stats_.uiElements;
    unsigned tex = white_;
    Rect uv{0, 0, 1, 1};
    if (img.sprite && img.sprite->texture) {
        const auto& sp = *img.sprite;
        tex = SpriteTexture(sp, uv);
        if (img.preserveAspect && sp.rect.width > 0 && sp.rect.height > 0) {
            float aspect = sp.rect.width / sp.rect.height;
            if (r.width / r.height > aspect) {
                float w = r.height * aspect;
                r = {r.x + (r.width - w) * 0.5f, r.y, w, r.height};
            } else {
                float h = r.width / aspect;
                r = {r.x, r.y + (r.height - h) * 0.5f, r.width, h};
            }
        }
    }
    // A fill below one shows even on a plain image: the game sets fill amounts on dials that were never switched
    // to the filled type, and a hidden dial would be a bug nobody sees.
    float fill = img.fillAmount();
    bool filled = img.imageType == engine::ImageType::Filled || fill < 1.0f;
    if (!filled || fill >= 1.0f) {
        ScreenQuad(tex, r, uv, c);
        return;
    }
    if (fill <= 0) return;
    switch (img.fillMethod) {
        case engine::FillMethod::Horizontal:
            ScreenQuad(tex, {r.x, r.y, r.width * fill, r.height}, {uv.x, uv.y, uv.width * fill, uv.height}, c);
            break;
        case engine::FillMethod::Vertical:
            ScreenQuad(tex, {r.x, r.y, r.width, r.height * fill}, {uv.x, uv.y, uv.width, uv.height * fill}, c);
            break;
        case engine::FillMethod::Radial360: {
            // clockwise from twelve o'clock, swept over the rectangle (not an inscribed ellipse)
            Vector2 ctr = r.center();
            float hw = r.width * 0.5f, hh = r.height * 0.5f;
            auto edge = [&](float a) {
                float dx = std::sin(a), dy = std::cos(a);
                float t = std::min(std::abs(dx) > 1e-6f ? hw / std::abs(dx) : 1e9f,
                                   std::abs(dy) > 1e-6f ? hh / std::abs(dy) : 1e9f);
                return Vector2{ctr.x + dx * t, ctr.y + dy * t};
            };
            auto vert = [&](Vector2 p) {
                float u = uv.x + (p.x - r.x) / r.width * uv.width, v = uv.y + (p.y - r.y) / r.height * uv.height;
                return Vertex{p.x, p.y, 0, u, v, c.r, c.g, c.b, c.a};
            };
            const int steps = std::max(2, static_cast<int>(std::ceil(fill * 96)));
            const float end = fill * 2.0f * engine::Mathf::PI;
            Vector2 prev = edge(0);
            for (int i = 1; i <= steps; ++i) {
                Vector2 next = edge(end * static_cast<float>(i) / steps);
                Vertex tri[3] = {vert(ctr), vert(prev), vert(next)};
                Push(tex, tri, 3);
                prev = next;
            }
            break;
        }
    }
}

void GlRenderer::DrawText(const engine::Text& t) {
    if (t.text.empty() || t.color.a <= 0) return;
    Rect r = t.screenRect();
    auto* canvas = t.canvas();
    float scale = canvas ? canvas->scaleFactor() : 1.0f;
    const TextLayout& layout = text_.Layout(t.text, t.richText, static_cast<float>(t.fontSize), scale, r.width);
    if (layout.quads.empty()) return;
    ++stats_.uiElements;
    int a = static_cast<int>(t.alignment);
    int col = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
    float top = row == 0 ? r.yMax() : row == 1 ? r.center().y + layout.height * 0.5f : r.y + layout.height;
    top = std::round(top);
    for (size_t line = 0; line < layout.lineStarts.size(); ++line) {
        size_t begin = layout.lineStarts[line];
        size_t end = line + 1 < layout.lineStarts.size() ? layout.lineStarts[line + 1] : layout.quads.size();
        float lw = layout.lineWidths[line];
        float left = col == 0 ? r.x : col == 1 ? r.center().x - lw * 0.5f : r.xMax() - lw;
        left = std::round(left);
        for (size_t i = begin; i < end; ++i) {
            const auto& q = layout.quads[i];
            Color c = q.colored ? q.color : t.color;
            if (q.colored) c.a *= t.color.a;
            Rect box{left + q.x, top - q.y - q.height, q.width, q.height};
            ScreenQuad(q.texture, box, {0, 1, 1, -1}, c);
        }
    }
}

void GlRenderer::DrawSliderLike(engine::GameObject& go) {
    // Sliders, toggles and scroll bars have no picture parts of their own in the engine's model. When the scene
    // gave them none (no child with a graphic), they are drawn here so that their state is always visible.
    auto* slider = go.GetComponent<engine::Slider>();
    auto* toggle = go.GetComponent<engine::Toggle>();
    auto* bar = go.GetComponent<engine::Scrollbar>();
    if (!slider && !toggle && !bar) return;
    for (auto* ch : go.transform().children())
        if (!ch->gameObject().GetComponentsInChildren<engine::Graphic>().empty()) return;
    auto* rt = go.GetComponent<engine::RectTransform>();
    if (!rt) return;
    Rect r = rt->screenRect();
    if (r.width <= 0 || r.height <= 0) return;
    ++stats_.uiElements;
    const Color track{0.25f, 0.25f, 0.3f, 0.9f}, fillC{0.35f, 0.65f, 1.0f, 1.0f}, knob{0.97f, 0.97f, 0.97f, 1.0f};
    if (slider && slider->enabled()) {
        float dim = slider->interactable ? 1.0f : 0.5f;
        float th = std::max(2.0f, r.height * 0.3f);
        Rect bar{r.x, r.center().y - th * 0.5f, r.width, th};
        FillRect(bar, track * Color{1, 1, 1, dim});
        float f = engine::Mathf::Clamp01(slider->normalizedValue());
        FillRect({bar.x, bar.y, bar.width * f, bar.height}, fillC * Color{1, 1, 1, dim});
        float d = r.height;
        FillDisc({r.x + r.width * f - d * 0.5f, r.y, d, d}, knob * Color{1, 1, 1, dim});
    }
    if (toggle && toggle->enabled()) {
        float s = std::min(r.width, r.height);
        Rect box{r.x, r.center().y - s * 0.5f, s, s};
        float dim = toggle->interactable ? 1.0f : 0.5f;
        FillRect(box, knob * Color{1, 1, 1, dim});
        float inset = s * 0.12f;
        FillRect({box.x + inset, box.y + inset, s - 2 * inset, s - 2 * inset}, track * Color{1, 1, 1, dim});
        if (toggle->isOn()) {
            float i2 = s * 0.24f;
            FillRect({box.x + i2, box.y + i2, s - 2 * i2, s - 2 * i2}, fillC * Color{1, 1, 1, dim});
        }
    }
    if (bar && bar->enabled()) {
        FillRect(r, track);
        bool vertical = r.height >= r.width;
        float size = engine::Mathf::Clamp01(bar->size), v = bar->value();
        if (vertical) {
            float h = r.height * size;
            FillRect({r.x, r.y + (r.height - h) * v, r.width, h}, knob);
        } else {
            float w = r.width * size;
            FillRect({r.x + (r.width - w) * v, r.y, w, r.height}, knob);
        }
    }
}

void GlRenderer::FillRect(Rect r, Color c) {
    ScreenQuad(white_, r, {0, 0, 1, 1}, c);
}
void GlRenderer::FillDisc(Rect r, Color c) {
    ScreenQuad(disc_, r, {0, 0, 1, 1}, c);
}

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

std::shared_ptr<engine::Texture> GlRenderer::ReadPixels() {
    const int w = engine_.screenWidth, h = engine_.screenHeight;
    if (!ready_ || w <= 0 || h <= 0) return nullptr;
    auto tex = engine::Texture::Create(w, h);
    tex->name = "screenshot";
    gl::PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl::Finish();
    gl::ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, tex->mutableData().data());
    for (auto& p : tex->mutableData()) p.a = 255;
    tex->Apply();
    return tex;
}

}  // namespace backends::sdl
