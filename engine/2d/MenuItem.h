// Touchable nodes that call a function when the player taps them inside a menu: the base item, an
// item shown by three image nodes (normal, selected, disabled) and one built from image files.
#pragma once

#include <functional>
#include <string>

#include "2d/Node.h"

namespace reef {

// A member function of the target taking the sender.
using SEL_MenuHandler = void (Ref::*)(Ref*);
#define REEF_MENU_SELECTOR(_SELECTOR) static_cast<reef::SEL_MenuHandler>(&_SELECTOR)

using ccMenuCallback = std::function<void(Ref*)>;

class MenuItem : public Node {
public:
    ~MenuItem() override;

    bool initWithCallback(const ccMenuCallback& callback);
    // Retains the target and binds the selector to it.
    bool initWithTarget(Ref* target, SEL_MenuHandler selector);

    // Calls the callback with this item when enabled.
    virtual void activate();
    virtual void selected() { _selected = true; }
    virtual void unselected() { _selected = false; }
    virtual bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool enabled) { _enabled = enabled; }
    virtual bool isSelected() const { return _selected; }

    void setCallback(const ccMenuCallback& callback);
    // The item's box in its parent's space.
    Rect rect() const;

    std::string getDescription() const override;
    void onEnter() override;
    void onExit() override;

protected:
    MenuItem() = default;

    // Whether the target is this item's parent or one of its ancestors (pointer identity only).
    bool isTargetAncestor() const;

    bool _selected = false;
    bool _enabled = false;
    ccMenuCallback _callback;
    // The object of a target-and-selector callback. It is held from initialisation on; an ancestor
    // target (which owns this item) is let go while the item is off stage, so that the two do not
    // keep each other alive, and taken again when the item returns beneath it. A target that is not
    // an ancestor on return may be gone: its callback is dropped rather than ever called.
    Ref* _target = nullptr;
    bool _targetHeld = false;

private:
    REEF_DISALLOW_COPY_AND_ASSIGN(MenuItem)
};

class MenuItemSprite : public MenuItem {
public:
    // Image tags among the item's children.
    static constexpr int kNormalTag = 1;
    static constexpr int kSelectedTag = 2;
    static constexpr int kDisabledTag = 3;

    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite, Ref* target,
                                  SEL_MenuHandler selector);
    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                  const ccMenuCallback& callback);

    bool initWithNormalSprite(Node* normalSprite, Node* selectedSprite, Node* disabledSprite, Ref* target,
                              SEL_MenuHandler selector);
    bool initWithNormalSprite(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                              const ccMenuCallback& callback);

    Node* getNormalImage() const { return _normalImage; }
    void setNormalImage(Node* image);
    Node* getSelectedImage() const { return _selectedImage; }
    void setSelectedImage(Node* image);
    Node* getDisabledImage() const { return _disabledImage; }
    void setDisabledImage(Node* image);

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemSprite() = default;

    virtual void updateImagesVisibility();
    void replaceImage(Node*& slot, Node* image, int tag);

    Node* _normalImage = nullptr;    // held as a child
    Node* _selectedImage = nullptr;  // held as a child
    Node* _disabledImage = nullptr;  // held as a child
};

class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage, Ref* target,
                                 SEL_MenuHandler selector);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage, Ref* target, SEL_MenuHandler selector);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage, const ccMenuCallback& callback);

    bool init() override;
    bool initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                             const std::string& disabledImage, Ref* target, SEL_MenuHandler selector);
    // An image that cannot be loaded is simply absent.
    bool initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                             const std::string& disabledImage, const ccMenuCallback& callback);

protected:
    MenuItemImage() = default;
};

}  // namespace reef
