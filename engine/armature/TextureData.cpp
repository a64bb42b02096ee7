/*
 * Holds one texture's pivot, size and contours; create returns it autoreleased, and its init
 * always succeeds.
 */
#include "armature/TextureData.h"

#include <new>

namespace armature {

TextureData* TextureData::create()
{
    auto* data = new (std::nothrow) TextureData();
    if (data != nullptr && data->init()) {
        data->autorelease();
        return data;
    }
    delete data;
    return nullptr;
}

TextureData::TextureData() = default;
TextureData::~TextureData() = default;

bool TextureData::init()
{
    return true;
}

void TextureData::addContourData(ContourData* contourData)
{
    contourDataList.pushBack(contourData);
}

ContourData* TextureData::getContourData(int index)
{
    // Negative or too-large indices return null instead of reaching at().
    if (index < 0 || index >= contourDataList.size()) {
        return nullptr;
    }
    return contourDataList.at(index);
}

}  // namespace armature
