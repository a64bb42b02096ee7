// Sprite frames for tests: every named frame cut whole from one small white texture, so that game
// objects looking frames up by name can be built without artwork.
#pragma once

#include <string>
#include <vector>

#include "2d/SpriteFrameCache.h"
#include "renderer/Texture2D.h"

namespace reef {
namespace test {

// Side of the white texture and of every frame, in points.
constexpr int kWhiteFrameSide = 20;

// Adds the frames to the sprite-frame cache; returns the texture (the caller releases it), or null
// when it could not be made.
inline Texture2D* addWhiteFrames(const std::vector<std::string>& names)
{
    const std::vector<uint8_t> pixels(kWhiteFrameSide * kWhiteFrameSide * 4, 255);
    auto* texture = new Texture2D();
    if (!texture->initWithData(pixels.data(), static_cast<ssize_t>(pixels.size()), PixelFormat::RGBA8888,
                               kWhiteFrameSide, kWhiteFrameSide, Size(kWhiteFrameSide, kWhiteFrameSide))) {
        texture->release();
        return nullptr;
    }
    const std::string rect = "{{0,0},{" + std::to_string(kWhiteFrameSide) + "," + std::to_string(kWhiteFrameSide) + "}}";
    const std::string size = "{" + std::to_string(kWhiteFrameSide) + "," + std::to_string(kWhiteFrameSide) + "}";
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

}  // namespace test
}  // namespace reef
