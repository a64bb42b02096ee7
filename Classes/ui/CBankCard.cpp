/*
 * Marks the bank-card screen unsupported: init hands over to the base frame's unsupported setup,
 * and the confirm ignores every touch.
 */
#include "ui/CBankCard.h"

#include "ui/PayScreenParts.h"

reef::Scene* CBankCard::scene()
{
    return PayScreenParts::sceneHolding<CBankCard>("CBankCard");
}

CBankCard* CBankCard::create()
{
    return PayScreenParts::createNode<CBankCard>();
}

bool CBankCard::init()
{
    return initUnsupported(kBankCard);
}

void CBankCard::confirmPayTouch(reef::Ref*, TouchType) {}
