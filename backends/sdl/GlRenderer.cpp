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
#include "engine/render/RenderWorld.h"
#include "engine/graphics/Sprite.h"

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

const GlRenderer::GlMesh* GlRenderer::MeshFor(const std::shared_ptr<const engine::Mesh>& mesh) {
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

void GlRenderer::Draw() {
    if (!ready_) return;
    Render(engine::RenderWorld::Get(engine_).Build());
}

void GlRenderer::Render(const engine::FrameDescription& f) {
    if (!ready_) return;
    ++frame_;
    stats_ = {};
    const double start = Now();
    const int w = f.screenWidth, h = f.screenHeight;
    gl::Disable(GL_SCISSOR_TEST);
    gl::Disable(GL_CULL_FACE);
    gl::Viewport(0, 0, w, h);
    gl::DepthMask(GL_TRUE);
    // outside every camera's part of the screen stays black
    gl::ClearColor(0, 0, 0, 1);
    gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (const auto& view : f.views) DrawView(f, view);
    gl::Viewport(0, 0, w, h);
    DrawUi(f);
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

void GlRenderer::DrawView(const engine::FrameDescription& f, const engine::RenderView& view) {
    Rect px = view.pixelRect;
    int x = static_cast<int>(std::lround(px.x)), y = static_cast<int>(std::lround(px.y));
    int w = static_cast<int>(std::lround(px.width)), h = static_cast<int>(std::lround(px.height));
    if (w <= 0 || h <= 0) return;
    gl::Viewport(x, y, w, h);
    gl::Enable(GL_SCISSOR_TEST);
    gl::Scissor(x, y, w, h);
    Color bg = view.background;
    switch (view.clear) {
        case engine::ClearMode::Sky:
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
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthFunc(GL_LEQUAL);
    DrawMeshes(f, view);
    DrawTransparent(f, view);
    gl::Disable(GL_DEPTH_TEST);
    gl::Disable(GL_SCISSOR_TEST);
}

void GlRenderer::DrawMesh(const engine::MeshDraw& d, const Matrix4x4& vp) {
    const GlMesh* mesh = MeshFor(d.mesh);
    if (!mesh || mesh->indexCount == 0) return;
    const engine::Material* mat = d.material;
    Color c = mat ? mat->color : Color::white();
    Matrix4x4 mvp = vp * d.world;
    gl::UniformMatrix4fv(meshMvp_, 1, GL_FALSE, mvp.m);
    gl::UniformMatrix4fv(meshModel_, 1, GL_FALSE, d.world.m);
    gl::Uniform4f(meshColor_, c.r, c.g, c.b, c.a);
    gl::BindTexture(GL_TEXTURE_2D, mat && mat->mainTexture ? TextureFor(mat->mainTexture) : white_);
    gl::BindVertexArray(mesh->vao);
    gl::DrawElements(GL_TRIANGLES, mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
    ++stats_.meshes;
}

void GlRenderer::UseMeshProgram() {
    gl::UseProgram(meshProgram_);
    gl::Uniform1i(meshTex_, 0);
    gl::ActiveTexture(GL_TEXTURE0);
    Vector3 light = Vector3{-0.3f, -1.0f, 0.45f}.normalized();
    gl::Uniform3f(meshLight_, light.x, light.y, light.z);
}

void GlRenderer::DrawMeshes(const engine::FrameDescription& f, const engine::RenderView& view) {
    if (view.opaque.empty()) return;
    UseMeshProgram();
    gl::DepthMask(GL_TRUE);
    for (uint32_t i : view.opaque) DrawMesh(f.meshes[i], view.viewProjection);
    gl::BindVertexArray(0);
}

void GlRenderer::DrawTransparent(const engine::FrameDescription& f, const engine::RenderView& view) {
    if (view.transparent.empty()) return;
    gl::DepthMask(GL_FALSE);
    const Matrix4x4& vp = view.viewProjection;
    BeginBatch(vp);
    Matrix4x4 camWorld = view.view.inverse();
    Vector3 right = camWorld.MultiplyVector({1, 0, 0}).normalized(), up = camWorld.MultiplyVector({0, 1, 0}).normalized();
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
                for (uint32_t i = 1; i < l.pointCount; ++i) total += (pts[i] - pts[i - 1]).magnitude();
                if (total <= 0) break;
                Color tint = l.material ? l.material->color : Color::white();
                unsigned tex = l.material && l.material->mainTexture ? TextureFor(l.material->mainTexture) : white_;
                float along = 0;
                for (uint32_t i = 1; i < l.pointCount; ++i) {
                    Vector3 a = pts[i - 1], b = pts[i];
                    float len = (b - a).magnitude();
                    if (len <= 0) continue;
                    float ta = along / total, tb = (along + len) / total;
                    // the strip faces the camera: its width lies across the segment and the view direction
                    Vector3 side = Vector3::Cross(b - a, fwd);
                    side = side.magnitude() > 1e-6f ? side.normalized() : right;
                    float wa = engine::Mathf::Lerp(l.startWidth, l.endWidth, ta) * 0.5f;
                    float wb = engine::Mathf::Lerp(l.startWidth, l.endWidth, tb) * 0.5f;
                    Color ca = Mul(Color::Lerp(l.startColor, l.endColor, ta), tint);
                    Color cb = Mul(Color::Lerp(l.startColor, l.endColor, tb), tint);
                    float ua = along * l.textureScale, ub = (along + len) * l.textureScale;
                    auto v = [](Vector3 p, float u, float vv, Color c) {
                        return Vertex{p.x, p.y, p.z, u, vv, c.r, c.g, c.b, c.a};
                    };
                    PushQuad(tex, v(a - side * wa, ua, 0, ca), v(b - side * wb, ub, 0, cb),
                             v(b + side * wb, ub, 1, cb), v(a + side * wa, ua, 1, ca));
                    along += len;
                }
                break;
            }
            case engine::TransparentItem::Particles:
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
                UseMeshProgram();
                DrawMesh(f.meshes[it.index], vp);
                gl::BindVertexArray(0);
                BeginBatch(vp);
                break;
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

void GlRenderer::DrawUi(const engine::FrameDescription& f) {
    if (f.ui.commands.empty()) return;
    gl::Disable(GL_DEPTH_TEST);
    gl::Enable(GL_BLEND);
    gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    BeginBatch(Matrix4x4::Ortho(0, static_cast<float>(f.screenWidth), 0, static_cast<float>(f.screenHeight), -1, 1));
    clip_.reset();
    const engine::GameObject* lastOwner = nullptr;
    for (const auto& cmd : f.ui.commands) {
        if (cmd.type == engine::UiCommand::Quad || cmd.type == engine::UiCommand::Triangles ||
            cmd.type == engine::UiCommand::Text) {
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
                if (cmd.sprite) tex = SpriteTexture(*cmd.sprite, uv);
                Rect part{uv.x + cmd.uv.x * uv.width, uv.y + cmd.uv.y * uv.height, cmd.uv.width * uv.width,
                          cmd.uv.height * uv.height};
                ScreenQuad(tex, cmd.rect, part, cmd.color);
                break;
            }
            case engine::UiCommand::Triangles: {
                Rect uv{0, 0, 1, 1};
                unsigned tex = cmd.sprite ? SpriteTexture(*cmd.sprite, uv) : white_;
                Color c = cmd.color;
                for (uint32_t i = 0; i + 2 < cmd.count; i += 3) {
                    Vertex tri[3];
                    for (int k = 0; k < 3; ++k) {
                        const auto& q = f.ui.vertices[cmd.first + i + static_cast<uint32_t>(k)];
                        tri[k] = {q.position.x, q.position.y, 0, uv.x + q.uv.x * uv.width, uv.y + q.uv.y * uv.height,
                                  c.r, c.g, c.b, c.a};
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
    SetClip(std::nullopt);
    Flush();
}

void GlRenderer::DrawText(const engine::TextRun& t) {
    if (t.text.empty() || t.color.a <= 0) return;
    Rect r = t.rect;
    const TextLayout& layout = text_.Layout(t.text, t.rich, t.fontSize, t.scale, r.width);
    if (layout.quads.empty()) return;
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
