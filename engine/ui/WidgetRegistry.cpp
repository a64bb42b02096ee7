/*
 * Registers ten widget classes with the object factory, each under its class name and paired with
 * a function that builds it through its create().
 */
#include "ui/WidgetRegistry.h"

#include "base/ObjectFactory.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ImageView.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/LoadingBar.h"
#include "ui/ScrollView.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/TextField.h"

namespace reef {
namespace ui {

namespace {

// The parameter named Widget shadows the Widget class inside this template; every instantiation
// has the signature Ref*(), so its address fits the factory's creator argument.
template <class Widget>
Ref* createWidget()
{
    return Widget::create();
}

}  // namespace

void WidgetRegistry::registerWidgetClasses()
{
    // Each record registers itself with the factory as it is made.
    ObjectFactory::TInfo("Button", &createWidget<Button>);
    ObjectFactory::TInfo("CheckBox", &createWidget<CheckBox>);
    ObjectFactory::TInfo("ImageView", &createWidget<ImageView>);
    ObjectFactory::TInfo("Layout", &createWidget<Layout>);
    ObjectFactory::TInfo("ListView", &createWidget<ListView>);
    ObjectFactory::TInfo("LoadingBar", &createWidget<LoadingBar>);
    ObjectFactory::TInfo("ScrollView", &createWidget<ScrollView>);
    ObjectFactory::TInfo("Slider", &createWidget<Slider>);
    ObjectFactory::TInfo("Text", &createWidget<Text>);
    ObjectFactory::TInfo("TextField", &createWidget<TextField>);
}

}  // namespace ui
}  // namespace reef
