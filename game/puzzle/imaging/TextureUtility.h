#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector4.h"
#include "engine/graphics/Texture.h"
#include "engine/sequence/Sequence.h"

namespace engine {
class WebRequest;
}

namespace game {

using TexturePtr = std::shared_ptr<engine::Texture>;
using PixelArray = std::vector<engine::Color>;

// Per-pixel image operations. Nothing here changes a source: texture forms return a new texture (8 bits per channel,
// so values outside 0..1 are clamped on the way in), array forms return a new array with the float results as they
// are. Pixel (x, y) sits at x + y * width, row 0 at the bottom. A result texture keeps its source's name, so a scaled
// picture still names the puzzle cut from it.
class TextureUtility {
public:
    enum class BooleanOperation : int32_t { Union = 0, Intersection = 1, Subtraction = 2 };
    enum class Alignment : int32_t {
        TopLeft = 0,
        TopRight = 1,
        TopCenter = 2,
        BottomLeft = 3,
        BottomRight = 4,
        BottomCenter = 5
    };
    enum class BlendMode : int32_t {
        Normal = 0,
        Additive = 1,
        Subtraction = 2,
        Multiply = 3,
        Subdivide = 4,
        MaskAlpha = 5
    };

    // --- files ---
    // Writes <app data folder>/<_filename>.png. The name is a plain file name: one with a path separator, "..", a NUL,
    // a drive or an absolute form is refused with a warning and nothing is written. The bytes go to a temporary file
    // that is renamed over the target, so a crash never leaves half a picture. False when nothing was written.
    static bool SaveAsPNG(const engine::Texture& _texture, const std::string& _filename);
    // Fetches and decodes a picture from "http(s)://..." or "file://...". The result arrives in a later frame
    // (`_done` runs on the main thread); on failure the three lines are logged and `_done` gets none. Keep the
    // returned request alive until then; dropping it cancels the fetch. A `_fitSide` above 0 reduces a larger
    // picture while it is decoded, so that its longer side is that long.
    static std::shared_ptr<engine::WebRequest> LoadTexture(const std::string& _path,
                                                           std::function<void(TexturePtr)> _done, int _fitSide = 0);
    // The same as a timed sequence: `co_await TextureUtility::LoadTexture(path, &texture);`.
    static engine::Sequence LoadTexture(std::string _path, TexturePtr* _result);
    // The three lines of a failed load, shared with the piece generator.
    static void LogLoadFailure(const std::string& _path, const std::string& _error);

    // --- creation ---
    static TexturePtr CreateTexture(int _width, int _height, engine::Color _color);
    static PixelArray CreatePixelArray(int _width, int _height, engine::Color _color);
    static TexturePtr Clear(const engine::Texture& _source, engine::Color _color);
    // Overwrites the given array and returns it.
    static PixelArray& Clear(PixelArray& _source, engine::Color _color);

    // --- geometry ---
    static TexturePtr FlipHorizontally(const engine::Texture& _source);
    static TexturePtr FlipVertically(const engine::Texture& _source);
    static TexturePtr Expand(const engine::Texture& _source, int _newWidth, int _newHeight, Alignment _sourceAlignment);
    static TexturePtr Crop(const engine::Texture& _source, engine::Rect _rect);
    static TexturePtr AutoCropTransparency(const engine::Texture& _source);
    static TexturePtr AutoCropColor(const engine::Texture& _source, engine::Color _color);
    static TexturePtr Rotate(const engine::Texture& _source, float _angle);
    static TexturePtr Rotate90(const engine::Texture& _source, bool _clockwise);
    static PixelArray Rotate90(const PixelArray& _source, int _width, int _height, bool _clockwise);
    // Bilinear resize. Sample point of target pixel (j, i): (j / targetWidth, i / targetHeight) in the source's 0..1
    // space, the pixel's lower-left corner. Source texel x has its centre at (x + 0.5) / W; a sample between two
    // centres mixes them linearly, and a sample before the first or beyond the last centre takes that edge texel
    // (always clamped, whatever the source's wrap mode). So 2 -> 4 samples texels 0, 0, the mean of 0 and 1, then 1.
    static TexturePtr Scale(const engine::Texture& _source, int _targetWidth, int _targetHeight);

    // --- masks and boolean operations ---
    // The mask's alpha, stretched to the source's size by nearest lower lookup, replaces the source's alpha.
    static TexturePtr ApplyMask(const engine::Texture& _source, const engine::Texture& _mask);
    // The same on pixels sized like `_result`; changes `_sourcePixels` and writes them into `_result`.
    static void ApplyMask(PixelArray& _sourcePixels, const engine::Texture& _mask, engine::Texture& _result);
    static TexturePtr ApplyBooleanOperation(BooleanOperation _operationType, const engine::Texture& _base,
                                            const engine::Texture& _addition, engine::Vector2 _additionOffset);

    // --- colour ---
    static TexturePtr InvertTransparency(const engine::Texture& _source);
    static PixelArray InvertTransparency(const PixelArray& _source);
    static TexturePtr MakeColorTransparent(const engine::Texture& _source, engine::Color _color);
    static PixelArray MakeColorTransparent(const PixelArray& _source, engine::Color _color);
    static TexturePtr ChangeHSB(const engine::Texture& _source, float _hue, float _saturation, float _brightness);
    static PixelArray ChangeHSB(const PixelArray& _source, float _hue, float _saturation, float _brightness);
    static TexturePtr Contrast(const engine::Texture& _source, float _contrast);
    static PixelArray Contrast(const PixelArray& _source, float _contrast);
    static TexturePtr ColorDiapason(const engine::Texture& _source, engine::Color _colorStart, engine::Color _colorEnd);
    static PixelArray ColorDiapason(const PixelArray& _source, engine::Color _colorStart, engine::Color _colorEnd);
    static TexturePtr Colorize(const engine::Texture& _source, engine::Color _color, float _intensity);
    static PixelArray Colorize(const PixelArray& _source, engine::Color _color, float _intensity);
    static TexturePtr Grayscale(const engine::Texture& _source);
    static PixelArray Grayscale(const PixelArray& _source);
    static TexturePtr Negative(const engine::Texture& _source);
    static PixelArray Negative(const PixelArray& _source);
    static TexturePtr Stroke(const engine::Texture& _source, int _thickness, engine::Color _color,
                             BlendMode _blendMode);

    static engine::Color GetAverageColor(const PixelArray& _pixels);
    static engine::Color BlendColors(engine::Color _color1, engine::Color _color2, BlendMode _blendMode);
    static engine::Vector4 ColorToHSBA(engine::Color _color);
    static engine::Color HSBAtoColor(engine::Vector4 hsba);
    // Equal when the squared channel differences sum to less than 9.9999994e-11.
    static bool ColorsEqual(engine::Color a, engine::Color b);
};

}  // namespace game
