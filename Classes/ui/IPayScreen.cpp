/*
 * Default, do-nothing hooks for pay screens, plus one process-wide listener told as each screen is
 * destroyed.
 */
#include "ui/IPayScreen.h"

#include "2d/Scene.h"
#include "director/Director.h"

namespace {

// Only one listener is held; each setGoneListener replaces it.
IPayScreen::GoneListener s_goneListener = nullptr;

}  // namespace

IPayScreen::~IPayScreen()
{
    if (s_goneListener) {
        s_goneListener(this);
    }
}

void IPayScreen::setGoneListener(GoneListener listener)
{
    s_goneListener = listener;
}

void IPayScreen::showTip(const std::string&, float&) {}

void IPayScreen::onOrderCreated(const std::string&, const std::string&) {}

void IPayScreen::startAlipay(const std::string&) {}

void IPayScreen::onPayUrl(const std::string&) {}

reef::Node* IPayScreen::resultParent()
{
    // The running scene by default.
    return reef::Director::getInstance()->getRunningScene();
}
