/*
 * Turns a payment outcome into its result layer and lays that layer over the running scene. make
 * picks and fills one of three layer classes from the outcome. show asks for a layer only after it
 * finds a running scene, then adds it by the header's z-order and name.
 */
#include "ui/PayResultLayers.h"

#include "2d/Scene.h"
#include "director/Director.h"
#include "ui/CPayFail.h"
#include "ui/CPayScuess.h"
#include "ui/CPayWaiting.h"

reef::Node* PayResultLayers::make(const PayResultInfo& info)
{
    switch (info.outcome) {
        case PayOutcome::Success:
            if (CPayScuess* layer = CPayScuess::create()) {
                layer->setPayInfo(info.payWay, info.orderNo, info.account, info.amount);
                return layer;
            }
            return nullptr;
        case PayOutcome::Waiting:
            return CPayWaiting::create();
        case PayOutcome::Failure:
            if (CPayFail* layer = CPayFail::create()) {
                layer->setFailText(info.failText);
                return layer;
            }
            return nullptr;
    }
    // Reached only for an outcome value outside the three cases.
    return nullptr;
}

bool PayResultLayers::show(const PayResultInfo& info)
{
    reef::Scene* scene = reef::Director::getInstance()->getRunningScene();
    // make is not called without a running scene, so no layer is made that could not be attached.
    reef::Node* layer = scene != nullptr ? make(info) : nullptr;
    if (layer == nullptr) {
        return false;
    }
    scene->addChild(layer, kZOrder, kName);
    return true;
}
