// What an observer of an extension scroll view is told: every change of the content offset and of the zoom.
#pragma once

namespace reef {
namespace extension {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* /*view*/) {}
    virtual void scrollViewDidZoom(ScrollView* /*view*/) {}
};

}  // namespace extension
}  // namespace reef
