// The object factory: every widget class made by its registered name, unknown names, and the first
// registration of a name winning.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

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
#include "ui/WidgetRegistry.h"
#include "UiTestSupport.h"

namespace reef {
namespace {

// Checks a created object's dynamic type; one instantiation per widget class serves as the check
// in the table.
template <class T>
bool isA(Ref* made)
{
    return dynamic_cast<T*>(made) != nullptr;
}

TEST(ObjectFactoryTest, EveryRegisteredWidgetClassIsMadeByItsName)
{
    // Constructing widgets needs the GL director, so without it the test is skipped.
    if (test::uiDirector() == nullptr) {
        GTEST_SKIP() << "no headless GL context";
    }
    ui::WidgetRegistry::registerWidgetClasses();
    ui::WidgetRegistry::registerWidgetClasses();  // again: nothing changes
    ObjectFactory* factory = ObjectFactory::getInstance();
    ASSERT_NE(factory, nullptr);

    struct Case {
        const char* name;
        std::function<bool(Ref*)> check;
    };
    const std::vector<Case> cases = {
        {"Button", isA<ui::Button>},       {"CheckBox", isA<ui::CheckBox>},     {"ImageView", isA<ui::ImageView>},
        {"Layout", isA<ui::Layout>},       {"LoadingBar", isA<ui::LoadingBar>}, {"Slider", isA<ui::Slider>},
        {"Text", isA<ui::Text>},           {"TextField", isA<ui::TextField>},   {"ScrollView", isA<ui::ScrollView>},
        {"ListView", isA<ui::ListView>},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref* made = factory->createObject(c.name);
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(c.check(made));
        EXPECT_EQ(made->getReferenceCount(), 1u) << "autoreleased, not leaked";
    }
    // After two registration calls the factory holds exactly one type per table entry, ten in all,
    // so the repeated call added nothing.
    EXPECT_EQ(factory->typeCount(), cases.size());
    EXPECT_FALSE(factory->isRegistered("Widget"));
    EXPECT_EQ(factory->createObject("Widget"), nullptr);
    EXPECT_EQ(factory->createObject(""), nullptr);
}

TEST(ObjectFactoryTest, TheFirstRegistrationOfANameWins)
{
    ObjectFactory* factory = ObjectFactory::getInstance();
    ASSERT_NE(factory, nullptr);
    // Static so the capture-less lambdas can set it.
    static int made = 0;
    // Constructing a TInfo registers the name with the factory; the unary plus turns each
    // capture-less lambda into a plain function pointer.
    ObjectFactory::TInfo("TestOnlyFirst", +[]() -> Ref* {
        made = 1;
        return nullptr;
    });
    ObjectFactory::TInfo("TestOnlyFirst", +[]() -> Ref* {
        made = 2;
        return nullptr;
    });
    // The result is null either way; only made shows which function ran.
    factory->createObject("TestOnlyFirst");
    EXPECT_EQ(made, 1);
    // A record made empty names no class and creates nothing.
    ObjectFactory::TInfo("TestOnlyNull", static_cast<ObjectFactory::Instance>(nullptr));
    EXPECT_EQ(factory->createObject("TestOnlyNull"), nullptr);
}

}  // namespace
}  // namespace reef
