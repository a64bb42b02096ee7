/*
 * Implements clickable menu items. A MenuItem holds an enabled flag and a callback, which activate
 * calls with the item. An item built from a target and a member-function selector also retains
 * that target. While the target is one of the item's own ancestors, the item gives that reference
 * up between onExit and onEnter, so target and item do not keep each other alive. MenuItemSprite
 * keeps up to three child image nodes (normal, selected and disabled) and switches their
 * visibility on selection and enabling. MenuItemImage loads those images as sprites from file
 * paths.
 */
#include "2d/MenuItem.h"

#include <new>

#include "2d/Sprite.h"
#include "base/String.h"

namespace reef {

namespace {

ccMenuCallback bindSelector(Ref* target, SEL_MenuHandler selector)
{
    // A null target or selector gives an empty callback, which activate treats as nothing to do.
    // The lambda keeps only the raw target pointer; the item's _target and _targetHeld decide
    // whether the callback may run.
    if (target == nullptr || selector == nullptr) {
        return ccMenuCallback();
    }
    return [target, selector](Ref* sender) { (target->*selector)(sender); };
}

// Hands an initialised item to the autorelease pool, or deletes one whose set-up failed.
template <typename Item, typename Init>
Item* finishItem(Item* item, Init init)
{
    if (item != nullptr && init(item)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}

}  // namespace

// ---- MenuItem ----

MenuItem::~MenuItem()
{
    // Only a reference the item still holds is released, so a target given up in onExit is not
    // released a second time.
    if (_target != nullptr && _targetHeld) {
        _target->release();
    }
}

bool MenuItem::initWithCallback(const ccMenuCallback& callback)
{
    // Items are centred on their position, and start enabled and unselected.
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _callback = callback;
    _enabled = true;
    _selected = false;
    return true;
}

bool MenuItem::initWithTarget(Ref* target, SEL_MenuHandler selector)
{
    // The new target is retained before the old one is released, so passing the same target again
    // never drops its count to zero in between.
    if (target != nullptr) {
        target->retain();
    }
    if (_target != nullptr && _targetHeld) {
        _target->release();
    }
    _target = target;
    _targetHeld = target != nullptr;
    return initWithCallback(bindSelector(target, selector));
}

void MenuItem::setCallback(const ccMenuCallback& callback)
{
    if (_target != nullptr && _targetHeld) {
        _target->release();
    }
    // A plain callback replaces the target-and-selector pair, and the reference to the old target
    // is dropped with it.
    _target = nullptr;
    _targetHeld = false;
    _callback = callback;
}

void MenuItem::activate()
{
    if (!_enabled || !_callback) {
        return;
    }
    // Calling the callback now would go through a pointer this item no longer keeps alive, so the
    // call waits for onEnter to decide what happens to the target.
    if (_target != nullptr && !_targetHeld) {
        return;  // the target is let go while the item is off stage
    }
    _callback(this);
}

bool MenuItem::isTargetAncestor() const
{
    for (const Node* node = _parent; node != nullptr; node = node->getParent()) {
        // Compared as Ref pointers, since the target is a Ref and may be any node above the item.
        if (static_cast<const Ref*>(node) == _target) {
            return true;
        }
    }
    return false;
}

void MenuItem::onEnter()
{
    Node::onEnter();
    // On re-entry, the reference given up in onExit is taken back if the target is still an
    // ancestor. Otherwise the target may be gone, so the target and the callback bound to it are
    // dropped, and activate does nothing until a new callback is set.
    if (_target != nullptr && !_targetHeld) {
        if (isTargetAncestor()) {
            _target->retain();  // alive: it is one of the nodes that hold this item
            _targetHeld = true;
        } else {
            _target = nullptr;
            _callback = nullptr;
        }
    }
}

void MenuItem::onExit()
{
    Node::onExit();
    // The reference is given up only when the target is an ancestor. That ancestor already keeps
    // the item through its child list, so keeping the reference would make the two hold each
    // other. A target outside the item's ancestors stays held.
    if (_target != nullptr && _targetHeld && isTargetAncestor()) {
        _target->release();
        _targetHeld = false;
    }
}

Rect MenuItem::rect() const
{
    // The item's box in its parent's space. For position (100,50), size 40 by 20 and anchor
    // (0.5,0.5), the rect starts at x 80, y 40 and is 40 by 20.
    return Rect(_position.x - _contentSize.width * _anchorPoint.x, _position.y - _contentSize.height * _anchorPoint.y,
                _contentSize.width, _contentSize.height);
}

std::string MenuItem::getDescription() const { return StringUtils::format("<MenuItem | tag = %d>", _tag); }

// ---- MenuItemSprite ----

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite, Ref* target,
                                       SEL_MenuHandler selector)
{
    return finishItem(new (std::nothrow) MenuItemSprite(), [&](MenuItemSprite* item) {
        return item->initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, target, selector);
    });
}

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                       const ccMenuCallback& callback)
{
    return finishItem(new (std::nothrow) MenuItemSprite(), [&](MenuItemSprite* item) {
        return item->initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, callback);
    });
}

bool MenuItemSprite::initWithNormalSprite(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                          Ref* target, SEL_MenuHandler selector)
{
    // The selector is bound into _callback first, and that callback is then passed to the callback
    // overload, which does the rest of the set-up.
    initWithTarget(target, selector);
    return initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, _callback);
}

bool MenuItemSprite::initWithNormalSprite(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                          const ccMenuCallback& callback)
{
    // A copy: the argument may be this item's own callback.
    const ccMenuCallback bound = callback;
    initWithCallback(bound);
    setNormalImage(normalSprite);
    setSelectedImage(selectedSprite);
    setDisabledImage(disabledSprite);
    // The item takes the normal image's size, so the menu's hit test matches what is drawn. With
    // no normal image, the size is left as it was.
    if (_normalImage != nullptr) {
        setContentSize(_normalImage->getContentSize());
    }
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void MenuItemSprite::replaceImage(Node*& slot, Node* image, int tag)
{
    if (image != nullptr) {
        // The new image is added before the old one is removed with cleanup. Anchored at (0,0),
        // the new image's lower-left corner sits at the item's origin.
        addChild(image, 0, tag);
        image->setAnchorPoint(Vec2(0, 0));
    }
    if (slot != nullptr) {
        removeChild(slot, true);
    }
    slot = image;
}

void MenuItemSprite::setNormalImage(Node* image)
{
    // Setting the current image again does nothing, which also keeps replaceImage from adding and
    // then removing the same node.
    if (image == _normalImage) {
        return;
    }
    replaceImage(_normalImage, image, kNormalTag);
    if (_normalImage != nullptr) {
        setContentSize(_normalImage->getContentSize());
    }
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image)
{
    if (image == _normalImage) {
        return;
    }
    replaceImage(_selectedImage, image, kSelectedTag);
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image)
{
    if (image == _normalImage) {
        return;
    }
    replaceImage(_disabledImage, image, kDisabledTag);
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility()
{
    // Enabled: only the normal image shows. Disabled with a disabled image: only that image shows.
    // Disabled without one: the normal image stays on view.
    if (_enabled) {
        if (_normalImage) _normalImage->setVisible(true);
        if (_selectedImage) _selectedImage->setVisible(false);
        if (_disabledImage) _disabledImage->setVisible(false);
    } else if (_disabledImage != nullptr) {
        if (_normalImage) _normalImage->setVisible(false);
        if (_selectedImage) _selectedImage->setVisible(false);
        _disabledImage->setVisible(true);
    } else {
        if (_normalImage) _normalImage->setVisible(true);
        if (_selectedImage) _selectedImage->setVisible(false);
    }
}

void MenuItemSprite::selected()
{
    MenuItem::selected();
    if (_normalImage == nullptr) {
        return;
    }
    // Selection shows the selected image when there is one; otherwise the normal image stays
    // visible, so the item looks unchanged while pressed.
    if (_disabledImage != nullptr) {
        _disabledImage->setVisible(false);
    }
    if (_selectedImage != nullptr) {
        _normalImage->setVisible(false);
        _selectedImage->setVisible(true);
    } else {
        _normalImage->setVisible(true);
    }
}

void MenuItemSprite::unselected()
{
    MenuItem::unselected();
    if (_normalImage == nullptr) {
        return;
    }
    // Unselecting returns to the normal image whatever the enabled flag is. Menu only selects
    // enabled items, so a touch does not bring a disabled item here.
    _normalImage->setVisible(true);
    if (_selectedImage != nullptr) {
        _selectedImage->setVisible(false);
    }
    if (_disabledImage != nullptr) {
        _disabledImage->setVisible(false);
    }
}

void MenuItemSprite::setEnabled(bool enabled)
{
    // Visibility is recomputed only on a real change, so a repeated call leaves the current look
    // as it is.
    if (_enabled != enabled) {
        MenuItem::setEnabled(enabled);
        updateImagesVisibility();
    }
}

// ---- MenuItemImage ----

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage, Ref* target,
                                     SEL_MenuHandler selector)
{
    // The two-image form passes an empty disabled path, which creates no disabled image.
    return create(normalImage, selectedImage, std::string(), target, selector);
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage, Ref* target, SEL_MenuHandler selector)
{
    return finishItem(new (std::nothrow) MenuItemImage(), [&](MenuItemImage* item) {
        return item->initWithNormalImage(normalImage, selectedImage, disabledImage, target, selector);
    });
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage, const ccMenuCallback& callback)
{
    return finishItem(new (std::nothrow) MenuItemImage(), [&](MenuItemImage* item) {
        return item->initWithNormalImage(normalImage, selectedImage, disabledImage, callback);
    });
}

bool MenuItemImage::init()
{
    // Builds an item with no images and an empty callback, so it takes no size from an image and
    // activates nothing.
    return initWithNormalImage(std::string(), std::string(), std::string(), ccMenuCallback());
}

bool MenuItemImage::initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                                        const std::string& disabledImage, Ref* target, SEL_MenuHandler selector)
{
    // Follows the same order as the sprite form: bind the selector into _callback, then build the
    // sprites and pass that callback on.
    initWithTarget(target, selector);
    return initWithNormalImage(normalImage, selectedImage, disabledImage, _callback);
}

bool MenuItemImage::initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                                        const std::string& disabledImage, const ccMenuCallback& callback)
{
    // An empty path gives no image node for that state; each non-empty path is loaded as a sprite.
    Node* normal = normalImage.empty() ? nullptr : Sprite::create(normalImage);
    Node* selected = selectedImage.empty() ? nullptr : Sprite::create(selectedImage);
    Node* disabled = disabledImage.empty() ? nullptr : Sprite::create(disabledImage);
    return initWithNormalSprite(normal, selected, disabled, callback);
}

}  // namespace reef
