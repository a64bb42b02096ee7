#include "ui/IPayScreen.h"

#include "2d/Scene.h"
#include "director/Director.h"
#include "ui/CTelHttpClient.h"

IPayScreen::~IPayScreen()
{
    CTelHttpClient::payScreenGone(this);
}

void IPayScreen::showTip(const std::string&, float&) {}

void IPayScreen::onOrderCreated(const std::string&, const std::string&) {}

void IPayScreen::startAlipay(const std::string&) {}

void IPayScreen::onPayUrl(const std::string&) {}

reef::Node* IPayScreen::resultParent()
{
    return reef::Director::getInstance()->getRunningScene();
}
