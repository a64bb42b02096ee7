/*
 * Builds one table of the chooser: a table picture, a chair button and a name label per player,
 * and the table's number in digits. Each table created takes the next value of the global
 * CreatedTableCount as its number and keeps it in m_tableNumber. setChair drives each chair's
 * vacancy, image and name; touching a vacant chair sends a sit-down through the socket mission,
 * whose success reaches Callback, which switches to the Longing scene, while errors go to the
 * owner when one is set.
 */
#include "ui/UITable.h"

#include <new>

#include "2d/Sprite.h"
#include "audio/SimpleAudioEngine.h"
#include "base/Log.h"
#include "director/Director.h"
#include "game/Longing.h"
#include "handle/ClientKernel.h"
#include "handle/DigtalFont.h"
#include "handle/GameAssetConstants.h"
#include "handle/TextEncoding.h"
#include "ui/Button.h"
#include "ui/ChoseTable.h"
#include "ui/LobbyGlobals.h"
#include "ui/Text.h"

using namespace reef;

namespace {

// Chair geometry in the table (points, anchor at the lower left) and where each chair's name goes
// from its chair: the x offset grows away from the table's centre line for long names.
const Vec2 kChairPositions[GAME_PLAYER] = {Vec2(206.0f, 230.0f), Vec2(286.0f, 230.0f), Vec2(286.0f, 108.0f),
                                           Vec2(206.0f, 108.0f)};
// Names of the top chairs go 46 points above their chair, names of the bottom chairs 8 points
// below.
const Vec2 kNameOffsets[GAME_PLAYER] = {Vec2(20.0f, 46.0f), Vec2(20.0f, 46.0f), Vec2(20.0f, -8.0f),
                                        Vec2(20.0f, -8.0f)};
// Chairs of the left column (x 206) move long names further left, those of the right column (x
// 286) further right.
constexpr float kNameShiftSign[GAME_PLAYER] = {-1.0f, 1.0f, 1.0f, -1.0f};
const char* const kTakenChairImages[GAME_PLAYER] = {"ui/table/human0.start", "ui/table/human1.start",
                                                    "ui/table/human2.start", "ui/table/human3.start"};
constexpr const char* kVacantChairImage = "ui/table/chose_vacancy.start";

const Vec2 kTablePicturePosition(196.0f, 144.0f);
constexpr int kNameFontSize = 25;
const Vec2 kNumberPosition(94.0f, 28.0f);
// The table number's digits: centre and step (points).
constexpr float kNumberCentreX = 170.0f;
constexpr float kNumberCentreY = 155.0f;
constexpr float kNumberStepX = 34.0f;
constexpr float kNumberStepY = 0.0f;
constexpr int kNumberZ = 2;

// These names label the children; setChair and TouchChair find them by tag instead.
std::string chairName(int chair) { return "chose_chair_" + std::to_string(chair); }
std::string textName(int chair) { return "chose_text_" + std::to_string(chair); }

}  // namespace

CUITable* CUITable::create()
{
    auto* table = new (std::nothrow) CUITable();
    if (table == nullptr) {
        return nullptr;
    }
    // The count rises before init, so a table whose init fails still uses up a number.
    ++CreatedTableCount;
    // Every chair starts taken, so no touch sends a sit-down until setChair marks a chair vacant.
    for (uint8_t& vacant : table->m_chairVacant) {
        vacant = 0;
    }
    if (table->init()) {
        table->autorelease();
        return table;
    }
    delete table;
    return nullptr;
}

bool CUITable::init()
{
    if (!CBaseLayer::init()) {
        return false;
    }
    // The chooser answers the back key; a table inside it asks no quit question of its own.
    setKeypadEnabled(false);
    setContentSize(Size(kWidth, kHeight));

    if (Sprite* picture = Sprite::create(assetPath("ui/table/chose_table.start"))) {
        picture->setAnchorPoint(Vec2::ZERO);
        picture->setPosition(kTablePicturePosition);
        addChild(picture, 0, "chose_table");
    }
    for (int k = 0; k < GAME_PLAYER; ++k) {
        const std::string vacant = assetPath(kVacantChairImage);
        ui::Button* chair = ui::Button::create(vacant, vacant, vacant);
        chair->setAnchorPoint(Vec2::ZERO);
        chair->setPosition(kChairPositions[k]);
        chair->addTouchEventListener(this, static_cast<ui::Widget::SEL_TouchEvent>(&CUITable::TouchChair));
        addChild(chair, 1, chairName(k));
        // The chair's tag is its index, which setChair and TouchChair read back as the chair
        // number.
        chair->setTag(k);
    }
    for (int k = 0; k < GAME_PLAYER; ++k) {
        ui::Text* name = ui::Text::create("", a2u(kFontName), kNameFontSize);
        name->setAnchorPoint(Vec2(0.5f, 0.5f));
        name->setTextHorizontalAlignment(TextHAlignment::LEFT);
        name->setTextColor(Color4B(255, 0, 0, 255));
        addChild(name, 1, textName(k));
        // Labels are tagged kFirstTextTag plus the chair index, so setChair finds a chair's label
        // from its index.
        name->setTag(kFirstTextTag + k);
    }
    CDigtalFont* number = CDigtalFont::create();
    if (number != nullptr && number->initWithFile(assetPath("ui/table/font.start"))) {
        number->setPosition(kNumberPosition);
        number->setAnchorPoint(Vec2(0.5f, 0.5f));
        // The digits show the same count that becomes m_tableNumber below.
        number->setNumber(CreatedTableCount, kNumberCentreX, kNumberCentreY, kNumberStepX, kNumberStepY);
        addChild(number, kNumberZ, "chose_font");
    } else {
        log("CUITable: the table digits \"%s\" are missing", assetPath("ui/table/font.start").c_str());
    }
    // The number starts at 1; TouchChair sends m_tableNumber - 1, so the third table created sits
    // down at table 2.
    m_tableNumber = CreatedTableCount;
    return true;
}

bool CUITable::isChairVacant(int chair) const
{
    // An index out of range is never vacant, so a stray tag sends no sit-down.
    return chair >= 0 && chair < GAME_PLAYER && m_chairVacant[chair] != 0;
}

void CUITable::setChair(int chair, bool vacant, const std::string& name)
{
    if (chair < 0 || chair >= GAME_PLAYER) {
        return;
    }
    // The vacancy is stored even when the button is missing, so touches follow it either way.
    m_chairVacant[chair] = vacant ? 1 : 0;
    auto* button = dynamic_cast<ui::Button*>(getChildByTag(chair));
    if (button == nullptr) {
        return;
    }
    const std::string image = assetPath(vacant ? kVacantChairImage : kTakenChairImages[chair]);
    button->loadTextureNormal(image);
    button->loadTexturePressed(image);
    if (auto* text = dynamic_cast<ui::Text*>(getChildByTag(kFirstTextTag + chair))) {
        text->setString(name);
        // Names shorter than kLongNameBytes are not shifted; longer ones move by kShiftPerByte
        // times their byte length minus kShiftBase, so chair 0 with a shift s puts its centred
        // label at the chair's position plus (20 - s, 46).
        const float shift = name.size() >= kLongNameBytes
                                ? static_cast<float>(kShiftPerByte * static_cast<int>(name.size()) - kShiftBase)
                                : 0.0f;
        const Vec2 offset = kNameOffsets[chair] + Vec2(kNameShiftSign[chair] * shift, 0.0f);
        text->setPosition(button->getPosition() + offset);
    }
}

void CUITable::TouchChair(Ref* sender, ui::Widget::TouchEventType type)
{
    // Acts only when the touch ends, and only on a chair marked vacant.
    if (type != ui::Widget::TouchEventType::ENDED) {
        return;
    }
    auto* chair = dynamic_cast<Node*>(sender);
    if (chair == nullptr || !isChairVacant(chair->getTag())) {
        return;
    }
    log("TouchChair: %d", chair->getTag());
    // The mission sends the sit-down and its follow-ups and answers at once, without the server.
    CClientKernel::getInstance()->GetSocketMission()->SendSitDown(static_cast<uint16_t>(m_tableNumber - 1),
                                                                  static_cast<uint16_t>(chair->getTag()), this);
}

bool CUITable::Callback()
{
    // Music and effects are stopped before the Longing scene replaces the chooser.
    audio::SimpleAudioEngine* sound = audio::SimpleAudioEngine::getInstance();
    sound->stopBackgroundMusic();
    sound->stopAllEffects();
    Director::getInstance()->replaceScene(Longing::scene());
    return true;
}

bool CUITable::Error(const char16_t* text)
{
    // With an owner set the owner handles the error; otherwise the base layer does.
    return m_pOwner != nullptr ? m_pOwner->Error(text) : CBaseLayer::Error(text);
}
