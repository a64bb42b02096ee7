// Sprite frames for tests: every named frame cut whole from one small white texture, so that game
// objects looking frames up by name can be built without artwork.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "2d/SpriteFrameCache.h"
#include "base/Types.h"
#include "renderer/Texture2D.h"

namespace reef {
namespace test {

// Side of the white texture and of every frame, in points.
constexpr int kWhiteFrameSide = 20;

// Adds the named frames, each cut whole from one w x h texture of a single colour, to the sprite-frame
// cache; returns the texture (the caller releases it), or null when it could not be made.
inline Texture2D* addSolidFrames(const Color4B& colour, int w, int h, const std::vector<std::string>& names)
{
    // Written in place (a fuzz target makes these for every input, under coverage counters).
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = colour.r;
        pixels[i + 1] = colour.g;
        pixels[i + 2] = colour.b;
        pixels[i + 3] = colour.a;
    }
    auto* texture = new Texture2D();
    if (!texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), PixelFormat::RGBA8888, w, h,
                               Size(static_cast<float>(w), static_cast<float>(h)))) {
        texture->release();
        return nullptr;
    }
    const std::string rect = "{{0,0},{" + std::to_string(w) + "," + std::to_string(h) + "}}";
    const std::string size = "{" + std::to_string(w) + "," + std::to_string(h) + "}";
    ValueMap frames;
    for (const std::string& name : names) {
        ValueMap frame;
        frame["frame"] = Value(rect);
        frame["offset"] = Value("{0,0}");
        frame["sourceSize"] = Value(size);
        frames[name] = Value(frame);
    }
    ValueMap metadata;
    metadata["format"] = Value(2);
    ValueMap sheet;
    sheet["frames"] = Value(frames);
    sheet["metadata"] = Value(metadata);
    SpriteFrameCache::getInstance()->addSpriteFramesWithDictionary(sheet, texture);
    return texture;
}

// The same with white frames of kWhiteFrameSide points.
inline Texture2D* addWhiteFrames(const std::vector<std::string>& names)
{
    return addSolidFrames(Color4B(255, 255, 255, 255), kWhiteFrameSide, kWhiteFrameSide, names);
}

}  // namespace test
}  // namespace reef
