/*
 * Routes events to listeners kept in groups keyed by listener id. Each group holds scene-graph
 * listeners, which have fixed priority 0 and are ranked by their node's place in the running
 * scene, and fixed-priority listeners. Registration retains a listener and removal releases it,
 * while the node-to-listener map serves pause, resume and removal by target. Ordering is lazy:
 * adds, removals and resumes set dirty flags that sortEventListeners consumes at the next
 * dispatch. While _inDispatch is above zero, new listeners wait in _toAddedListeners and removed
 * ones are only marked unregistered; updateListeners at the end of the outermost dispatch erases
 * them, frees empty groups and adds the waiting ones.
 */
#include "2d/EventDispatcher.h"

#include <algorithm>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/EventCustom.h"
#include "base/EventListenerAcceleration.h"
#include "base/EventListenerCustom.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerMouse.h"
#include "base/EventListenerTouchAllAtOnce.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/EventTouch.h"
#include "base/Log.h"
#include "director/Director.h"

namespace reef {

namespace {

// Room reserved so that ordinary registration does not reallocate.
constexpr size_t kListenerVectorCapacity = 100;
constexpr size_t kWaitingListenerCapacity = 50;

// Listeners of these ids survive removeAllEventListeners: the application relies on them for its lifetime.
const char* const kInternalCustomListenerIDs[] = {
    "event_come_to_foreground",
    "event_come_to_background",
    "event_renderer_recreated",
};

// Counts one dispatch in progress for the whole of the enclosing scope.
class DispatchGuard {
public:
    // Decrementing in the destructor restores _inDispatch on every return path, so the early
    // returns in dispatchEvent and dispatchTouchEvent cannot leave the dispatcher believing a
    // dispatch is still running.
    explicit DispatchGuard(int& count) : _count(count) { ++_count; }
    ~DispatchGuard() { --_count; }
    DispatchGuard(const DispatchGuard&) = delete;
    DispatchGuard& operator=(const DispatchGuard&) = delete;

private:
    int& _count;
};

// The registered check matters during a dispatch: removal then only clears the flag and leaves the
// listener in its vector, so this test is what skips it.
bool isEligible(const EventListener* listener)
{
    return listener->isEnabled() && !listener->isPaused() && listener->isRegistered();
}

}  // namespace

const std::string EventDispatcher::FOCUS_LISTENER_ID = "__rf_focus_event";
const std::string EventDispatcher::CONTROLLER_LISTENER_ID = "__rf_controller";

// ---- EventListenerVector ----

EventDispatcher::EventListenerVector::~EventListenerVector()
{
    // The group owns both vectors but not the listeners in them; deleting a null pointer does
    // nothing, so absent lists need no check.
    delete _sceneGraphListeners;
    delete _fixedListeners;
}

// Absent lists count as zero; for example 2 scene-graph and 3 fixed listeners give 5.
size_t EventDispatcher::EventListenerVector::size() const
{
    size_t count = 0;
    if (_sceneGraphListeners) {
        count += _sceneGraphListeners->size();
    }
    if (_fixedListeners) {
        count += _fixedListeners->size();
    }
    return count;
}

// A group whose lists are both absent or empty is what updateListeners and removeEventListener
// treat as free to delete.
bool EventDispatcher::EventListenerVector::empty() const
{
    return (_sceneGraphListeners == nullptr || _sceneGraphListeners->empty()) &&
           (_fixedListeners == nullptr || _fixedListeners->empty());
}

void EventDispatcher::EventListenerVector::push_back(EventListener* listener)
{
    // Priority 0 files the listener as scene-graph and anything else as fixed; the reference to
    // the member pointer lets the lazy creation below store the new vector in the group.
    std::vector<EventListener*>*& target =
        listener->getFixedPriority() == 0 ? _sceneGraphListeners : _fixedListeners;
    if (target == nullptr) {
        target = new std::vector<EventListener*>();
        target->reserve(kListenerVectorCapacity);
    }
    target->push_back(listener);
}

void EventDispatcher::EventListenerVector::clearSceneGraphListeners()
{
    delete _sceneGraphListeners;
    _sceneGraphListeners = nullptr;
}

void EventDispatcher::EventListenerVector::clearFixedListeners()
{
    delete _fixedListeners;
    _fixedListeners = nullptr;
}

// Releases no listener; removeEventListenersForListenerID releases each one before calling this.
void EventDispatcher::EventListenerVector::clear()
{
    clearSceneGraphListeners();
    clearFixedListeners();
}

// ---- EventDispatcher ----

EventDispatcher::EventDispatcher()
{
    _toAddedListeners.reserve(kWaitingListenerCapacity);
    _listenerMap.max_load_factor(1.0f);
    _priorityDirtyFlagMap.max_load_factor(1.0f);
    _nodeListenersMap.max_load_factor(1.0f);
    _nodePriorityMap.max_load_factor(1.0f);
    _globalZOrderNodeMap.max_load_factor(1.0f);
    for (const char* id : kInternalCustomListenerIDs) {
        _internalCustomListenerIDs.insert(id);
    }
}

EventDispatcher::~EventDispatcher()
{
    // Without internal ids, removeAllEventListeners takes every listener out and releases it.
    _internalCustomListenerIDs.clear();
    removeAllEventListeners();
    // Groups still in the map here are ones kept because removal ran during a dispatch; they are
    // freed directly.
    for (auto& entry : _listenerMap) {
        delete entry.second;
    }
    _listenerMap.clear();
    for (auto& entry : _nodeListenersMap) {
        delete entry.second;
    }
    _nodeListenersMap.clear();
}

// Rejects null and already-registered listeners, logging why; otherwise the listener's own
// checkAvailable has the last word.
bool EventDispatcher::isUsableForRegistration(EventListener* listener)
{
    if (listener == nullptr) {
        log("EventDispatcher: a null listener cannot be registered");
        return false;
    }
    if (listener->isRegistered()) {
        log("EventDispatcher: the listener %p is already registered", static_cast<void*>(listener));
        return false;
    }
    return listener->checkAvailable();
}

// Pause state is left untouched here: forceAddEventListener unpauses the listener once its node is
// running, and pause or resume by target governs it after that.
void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node)
{
    if (node == nullptr) {
        log("EventDispatcher: a scene-graph listener needs a node");
        return;
    }
    if (!isUsableForRegistration(listener)) {
        return;
    }
    listener->setAssociatedNode(node);
    listener->setFixedPriority(0);
    listener->setRegistered(true);
    addEventListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority)
{
    // Priority 0 would file the listener in the scene-graph list, whose add path expects an
    // associated node.
    if (fixedPriority == 0) {
        log("EventDispatcher: fixed priority 0 is reserved for scene-graph listeners");
        return;
    }
    if (!isUsableForRegistration(listener)) {
        return;
    }
    listener->setAssociatedNode(nullptr);
    listener->setFixedPriority(fixedPriority);
    listener->setRegistered(true);
    listener->setPaused(false);
    addEventListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             const std::function<void(EventCustom*)>& callback)
{
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    if (listener) {
        // Priority 1 puts custom listeners after all scene-graph listeners, and in registration
        // order among themselves because the fixed sort is stable.
        addEventListenerWithFixedPriority(listener, 1);
    }
    return listener;
}

void EventDispatcher::addEventListener(EventListener* listener)
{
    // During a dispatch the listener waits in _toAddedListeners until updateListeners adds it, so
    // the vectors being walked do not grow.
    if (_inDispatch == 0) {
        forceAddEventListener(listener);
    } else {
        _toAddedListeners.push_back(listener);
    }
    // One retain per registration, balanced by the single release in whichever removal path takes
    // the listener out.
    listener->retain();
}

void EventDispatcher::forceAddEventListener(EventListener* listener)
{
    const EventListener::ListenerID listenerID = listener->getListenerID();
    EventListenerVector* listeners = findListeners(listenerID);
    // A group is created with the first listener of its id.
    if (listeners == nullptr) {
        listeners = new EventListenerVector();
        _listenerMap.emplace(listenerID, listeners);
    }
    listeners->push_back(listener);

    // The dirty flag makes the next dispatch of this id sort the list the listener joined.
    if (listener->getFixedPriority() == 0) {
        setDirty(listenerID, SCENE_GRAPH_PRIORITY);
        Node* node = listener->getAssociatedNode();
        associateNodeAndEventListener(node, listener);
        // Unpauses the node's listeners, this one included, and marks the node for re-ranking; a
        // node not yet running leaves the listener in its prior pause state.
        if (node->isRunning()) {
            resumeEventListenersForTarget(node);
        }
    } else {
        setDirty(listenerID, FIXED_PRIORITY);
    }
}

// No duplicate check: the listener is appended to the node's vector, which is created with the
// node's first listener.
void EventDispatcher::associateNodeAndEventListener(Node* node, EventListener* listener)
{
    auto found = _nodeListenersMap.find(node);
    std::vector<EventListener*>* listeners = nullptr;
    if (found == _nodeListenersMap.end()) {
        listeners = new std::vector<EventListener*>();
        _nodeListenersMap.emplace(node, listeners);
    } else {
        listeners = found->second;
    }
    listeners->push_back(listener);
}

void EventDispatcher::dissociateNodeAndEventListener(Node* node, EventListener* listener)
{
    auto found = _nodeListenersMap.find(node);
    if (found == _nodeListenersMap.end()) {
        return;
    }
    std::vector<EventListener*>* listeners = found->second;
    auto position = std::find(listeners->begin(), listeners->end(), listener);
    if (position != listeners->end()) {
        listeners->erase(position);
    }
    // Empty vectors are freed so the map holds only nodes that still have listeners, the test that
    // setDirtyForNode and visitTarget rely on.
    if (listeners->empty()) {
        _nodeListenersMap.erase(found);
        delete listeners;
    }
}

void EventDispatcher::setDirty(const EventListener::ListenerID& listenerID, DirtyFlag flag)
{
    auto found = _priorityDirtyFlagMap.find(listenerID);
    if (found == _priorityDirtyFlagMap.end()) {
        _priorityDirtyFlagMap.emplace(listenerID, flag);
    } else {
        // Flags accumulate: FIXED_PRIORITY then SCENE_GRAPH_PRIORITY leaves both bits set, and
        // sortEventListeners then sorts both lists.
        found->second |= flag;
    }
}

void EventDispatcher::removeEventListener(EventListener* listener)
{
    if (listener == nullptr) {
        return;
    }
    // The id is copied: the final release below may destroy the listener.
    const EventListener::ListenerID listenerID = listener->getListenerID();
    bool isFound = false;

    auto removeListenerInVector = [&](std::vector<EventListener*>* listeners) {
        if (listeners == nullptr) {
            return;
        }
        auto position = std::find(listeners->begin(), listeners->end(), listener);
        if (position == listeners->end()) {
            return;
        }
        // The extra retain keeps the listener alive through the release below. Traced from a count
        // of 1: outside a dispatch it goes to 2, then 1 after the erase, then 0 at the final
        // release. Inside a dispatch it stays at 1 in the vector until updateListeners releases
        // it.
        listener->retain();
        listener->setRegistered(false);
        if (listener->getAssociatedNode() != nullptr) {
            dissociateNodeAndEventListener(listener->getAssociatedNode(), listener);
            listener->setAssociatedNode(nullptr);
        }
        // Inside a dispatch the entry stays in place, unregistered, so indices held by
        // dispatchEventToListeners stay valid.
        if (_inDispatch == 0) {
            listeners->erase(position);
            listener->release();
        }
        isFound = true;
    };

    // Every group is scanned until the listener turns up, and any group found empty on the way is
    // freed together with its dirty flag.
    for (auto entry = _listenerMap.begin(); entry != _listenerMap.end();) {
        EventListenerVector* listeners = entry->second;
        removeListenerInVector(listeners->getSceneGraphPriorityListeners());
        if (isFound) {
            setDirty(listenerID, SCENE_GRAPH_PRIORITY);
        } else {
            removeListenerInVector(listeners->getFixedPriorityListeners());
            if (isFound) {
                setDirty(listenerID, FIXED_PRIORITY);
            }
        }

        if (listeners->empty()) {
            _priorityDirtyFlagMap.erase(entry->first);
            delete listeners;
            entry = _listenerMap.erase(entry);
        } else {
            ++entry;
        }

        if (isFound) {
            listener->release();
            return;
        }
    }

    // Not in any group: it may still be waiting from an add made during a dispatch, in which case
    // the one retain from addEventListener is released.
    auto waiting = std::find(_toAddedListeners.begin(), _toAddedListeners.end(), listener);
    if (waiting != _toAddedListeners.end()) {
        listener->setRegistered(false);
        _toAddedListeners.erase(waiting);
        listener->release();
    }
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive)
{
    // The node leaves the ranking and dirty sets first, so nothing refers to it once its listeners
    // are gone.
    _nodePriorityMap.erase(target);
    _dirtyNodes.erase(target);

    auto found = _nodeListenersMap.find(target);
    if (found != _nodeListenersMap.end()) {
        // A copy: each removal changes the node's vector and may delete it.
        const std::vector<EventListener*> listeners = *found->second;
        for (EventListener* listener : listeners) {
            removeEventListener(listener);
        }
    }

    // Listeners bound to the node but still waiting to be added are dropped and released as well.
    for (auto waiting = _toAddedListeners.begin(); waiting != _toAddedListeners.end();) {
        EventListener* listener = *waiting;
        if (listener->getAssociatedNode() == target) {
            listener->setAssociatedNode(nullptr);
            listener->setRegistered(false);
            waiting = _toAddedListeners.erase(waiting);
            listener->release();
        } else {
            ++waiting;
        }
    }

    if (recursive) {
        for (Node* child : target->getChildren()) {
            removeEventListenersForTarget(child, true);
        }
    }
}

void EventDispatcher::removeEventListenersForListenerID(const EventListener::ListenerID& listenerID)
{
    auto found = _listenerMap.find(listenerID);
    if (found != _listenerMap.end()) {
        EventListenerVector* listeners = found->second;
        auto removeAllListenersInVector = [this](std::vector<EventListener*>* vector) {
            if (vector == nullptr) {
                return;
            }
            for (auto position = vector->begin(); position != vector->end();) {
                EventListener* listener = *position;
                listener->setRegistered(false);
                if (listener->getAssociatedNode() != nullptr) {
                    dissociateNodeAndEventListener(listener->getAssociatedNode(), listener);
                    listener->setAssociatedNode(nullptr);
                }
                // During a dispatch the listeners stay in the vector, unregistered, and the group
                // itself is kept; updateListeners erases and frees them afterwards.
                if (_inDispatch == 0) {
                    position = vector->erase(position);
                    listener->release();
                } else {
                    ++position;
                }
            }
        };
        removeAllListenersInVector(listeners->getSceneGraphPriorityListeners());
        removeAllListenersInVector(listeners->getFixedPriorityListeners());

        // The dirty entry goes in either case, so a group kept alive during a dispatch is not
        // re-sorted until something marks it dirty again.
        _priorityDirtyFlagMap.erase(listenerID);

        if (_inDispatch == 0) {
            listeners->clear();
            delete listeners;
            _listenerMap.erase(found);
        }
    }

    // Waiting listeners of this id are dropped too, each released once.
    for (auto waiting = _toAddedListeners.begin(); waiting != _toAddedListeners.end();) {
        EventListener* listener = *waiting;
        if (listener->getListenerID() == listenerID) {
            listener->setRegistered(false);
            waiting = _toAddedListeners.erase(waiting);
            listener->release();
        } else {
            ++waiting;
        }
    }
}

void EventDispatcher::removeAllEventListeners()
{
    bool cleanMap = true;
    // Ids are collected first because removeEventListenersForListenerID erases map entries, which
    // would break iteration over _listenerMap.
    std::vector<EventListener::ListenerID> ids;
    ids.reserve(_listenerMap.size());
    for (const auto& entry : _listenerMap) {
        if (_internalCustomListenerIDs.count(entry.first) != 0) {
            cleanMap = false;
        } else {
            ids.push_back(entry.first);
        }
    }
    for (const auto& id : ids) {
        removeEventListenersForListenerID(id);
    }
    // The map is wiped only outside a dispatch, and only when no internal group was kept.
    if (_inDispatch == 0 && cleanMap) {
        for (auto& entry : _listenerMap) {
            delete entry.second;
        }
        _listenerMap.clear();
    }
}

// Paused listeners stay in their lists and are skipped by isEligible; waiting listeners bound to
// the node are paused too, so they arrive paused.
void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive)
{
    auto found = _nodeListenersMap.find(target);
    if (found != _nodeListenersMap.end()) {
        for (EventListener* listener : *found->second) {
            listener->setPaused(true);
        }
    }
    for (EventListener* listener : _toAddedListeners) {
        if (listener->getAssociatedNode() == target) {
            listener->setPaused(true);
        }
    }
    if (recursive) {
        for (Node* child : target->getChildren()) {
            pauseEventListenersForTarget(child, true);
        }
    }
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive)
{
    auto found = _nodeListenersMap.find(target);
    if (found != _nodeListenersMap.end()) {
        for (EventListener* listener : *found->second) {
            listener->setPaused(false);
        }
    }
    for (EventListener* listener : _toAddedListeners) {
        if (listener->getAssociatedNode() == target) {
            listener->setPaused(false);
        }
    }
    // setDirtyForNode walks the whole subtree whatever recursive says, so resumed children are
    // re-ranked either way.
    setDirtyForNode(target);
    if (recursive) {
        for (Node* child : target->getChildren()) {
            resumeEventListenersForTarget(child, true);
        }
    }
}

// Only nodes with listeners are recorded; for example, resuming a parent that has no listeners
// still queues those of its children that do.
void EventDispatcher::setDirtyForNode(Node* node)
{
    if (_nodeListenersMap.find(node) != _nodeListenersMap.end()) {
        _dirtyNodes.insert(node);
    }
    for (Node* child : node->getChildren()) {
        setDirtyForNode(child);
    }
}

// Turns each queued node into a SCENE_GRAPH_PRIORITY flag on every id its listeners use;
// dispatchEvent calls this before any sort.
void EventDispatcher::updateDirtyFlagForSceneGraph()
{
    if (_dirtyNodes.empty()) {
        return;
    }
    for (Node* node : _dirtyNodes) {
        auto found = _nodeListenersMap.find(node);
        if (found == _nodeListenersMap.end()) {
            continue;
        }
        for (EventListener* listener : *found->second) {
            setDirty(listener->getListenerID(), SCENE_GRAPH_PRIORITY);
        }
    }
    _dirtyNodes.clear();
}

void EventDispatcher::sortEventListeners(const EventListener::ListenerID& listenerID)
{
    auto found = _priorityDirtyFlagMap.find(listenerID);
    if (found == _priorityDirtyFlagMap.end() || found->second == NONE) {
        return;
    }
    // The flag is copied and cleared before sorting, so a sort that finds no scene can set it
    // again below.
    const int dirtyFlag = found->second;
    found->second = NONE;

    if ((dirtyFlag & FIXED_PRIORITY) != 0) {
        sortEventListenersOfFixedPriority(listenerID);
    }
    if ((dirtyFlag & SCENE_GRAPH_PRIORITY) != 0) {
        Node* rootNode = Director::getInstance()->getRunningScene();
        if (rootNode != nullptr) {
            sortEventListenersOfSceneGraphPriority(listenerID, rootNode);
        } else {
            // No scene to rank by yet: keep the old order and try again at a later dispatch.
            _priorityDirtyFlagMap[listenerID] = SCENE_GRAPH_PRIORITY;
        }
    }
}

void EventDispatcher::sortEventListenersOfFixedPriority(const EventListener::ListenerID& listenerID)
{
    EventListenerVector* listeners = findListeners(listenerID);
    if (listeners == nullptr || listeners->getFixedPriorityListeners() == nullptr) {
        return;
    }
    std::vector<EventListener*>& fixed = *listeners->getFixedPriorityListeners();
    // Stable, so that listeners of equal priority keep their order of registration.
    std::stable_sort(fixed.begin(), fixed.end(), [](const EventListener* l1, const EventListener* l2) {
        return l1->getFixedPriority() < l2->getFixedPriority();
    });
    // Counts the leading negative priorities: for [-5, -1, 1, 3] the index is 2, and dispatch runs
    // those two before the scene-graph listeners.
    ssize_t index = 0;
    for (const EventListener* listener : fixed) {
        if (listener->getFixedPriority() >= 0) {
            break;
        }
        ++index;
    }
    listeners->setGt0Index(index);
}

void EventDispatcher::sortEventListenersOfSceneGraphPriority(const EventListener::ListenerID& listenerID,
                                                             Node* rootNode)
{
    EventListenerVector* listeners = findListeners(listenerID);
    if (listeners == nullptr || listeners->getSceneGraphPriorityListeners() == nullptr) {
        return;
    }
    std::vector<EventListener*>& sceneGraph = *listeners->getSceneGraphPriorityListeners();

    // Ranks are rebuilt from scratch on each sort because nodes may have moved since the last one.
    _nodePriorityIndex = 0;
    _nodePriorityMap.clear();
    visitTarget(rootNode, true);

    // Nodes outside the running scene rank 0, behind every node of the scene.
    std::stable_sort(sceneGraph.begin(), sceneGraph.end(), [this](const EventListener* l1, const EventListener* l2) {
        // Higher rank first: nodes drawn later, and so on top, receive events before those beneath
        // them.
        return _nodePriorityMap[l1->getAssociatedNode()] > _nodePriorityMap[l2->getAssociatedNode()];
    });
}

// Visits in draw order: children with negative local z, then the node, then the rest. Only nodes
// with listeners are bucketed, by global z order.
void EventDispatcher::visitTarget(Node* node, bool isRootNode)
{
    // The children as they are stored: the walk ranks by the order of the last draw.
    const auto& children = node->getChildren();
    const ssize_t childrenCount = children.size();
    auto recordNode = [this](Node* recorded) {
        if (_nodeListenersMap.find(recorded) != _nodeListenersMap.end()) {
            _globalZOrderNodeMap[recorded->getGlobalZOrder()].push_back(recorded);
        }
    };

    if (childrenCount > 0) {
        ssize_t i = 0;
        for (; i < childrenCount; ++i) {
            Node* child = children.at(i);
            // The first child with local z of 0 or more, or a null child, ends the negative run;
            // the second loop resumes from that index.
            if (child != nullptr && child->getLocalZOrder() < 0) {
                visitTarget(child, false);
            } else {
                break;
            }
        }
        recordNode(node);
        for (; i < childrenCount; ++i) {
            Node* child = children.at(i);
            if (child != nullptr) {
                visitTarget(child, false);
            }
        }
    } else {
        recordNode(node);
    }

    // Only the outermost call numbers the buckets, by ascending global z and in walk order within
    // a bucket. For example, A and B at global z 0, visited in that order, and C at 5 get ranks 1,
    // 2 and 3, so C is served first.
    if (isRootNode) {
        std::vector<float> globalZOrders;
        globalZOrders.reserve(_globalZOrderNodeMap.size());
        for (const auto& entry : _globalZOrderNodeMap) {
            globalZOrders.push_back(entry.first);
        }
        std::sort(globalZOrders.begin(), globalZOrders.end());
        for (float globalZOrder : globalZOrders) {
            for (Node* ranked : _globalZOrderNodeMap[globalZOrder]) {
                _nodePriorityMap[ranked] = ++_nodePriorityIndex;
            }
        }
        _globalZOrderNodeMap.clear();
    }
}

void EventDispatcher::dispatchEventToListeners(EventListenerVector* listeners,
                                               const std::function<bool(EventListener*)>& onEvent)
{
    std::vector<EventListener*>* fixed = listeners->getFixedPriorityListeners();
    std::vector<EventListener*>* sceneGraph = listeners->getSceneGraphPriorityListeners();

    // Lengths are read again before every index: callbacks may change the lists.
    size_t i = 0;
    // Phase one: fixed listeners with negative priority, at indices below the count set by
    // sortEventListenersOfFixedPriority.
    if (fixed != nullptr && !fixed->empty()) {
        const size_t negativeCount = static_cast<size_t>(listeners->getGt0Index());
        for (; i < negativeCount && i < fixed->size(); ++i) {
            EventListener* listener = (*fixed)[i];
            // A true result from onEvent ends the dispatch across all three phases.
            if (isEligible(listener) && onEvent(listener)) {
                return;
            }
        }
    }

    // Phase two: scene-graph listeners, highest node rank first.
    if (sceneGraph != nullptr) {
        for (size_t j = 0; j < sceneGraph->size(); ++j) {
            EventListener* listener = (*sceneGraph)[j];
            if (isEligible(listener) && onEvent(listener)) {
                return;
            }
        }
    }

    // Phase three continues from i, so it covers the remaining fixed listeners, those of positive
    // priority, without restarting.
    if (fixed != nullptr) {
        const size_t size = fixed->size();
        for (; i < size && i < fixed->size(); ++i) {
            EventListener* listener = (*fixed)[i];
            if (isEligible(listener) && onEvent(listener)) {
                return;
            }
        }
    }
}

void EventDispatcher::dispatchEvent(Event* event)
{
    // A disabled dispatcher or a null event does nothing, not even the pending cleanup in
    // updateListeners.
    if (!_isEnabled || event == nullptr) {
        return;
    }
    // Dirty nodes become dirty flags before any sort below reads them.
    updateDirtyFlagForSceneGraph();
    DispatchGuard guard(_inDispatch);

    // Touch events take their own path, which runs updateListeners itself.
    if (event->getType() == Event::Type::TOUCH) {
        dispatchTouchEvent(static_cast<EventTouch*>(event));
        return;
    }

    const EventListener::ListenerID listenerID = getListenerID(event);
    sortEventListeners(listenerID);

    EventListenerVector* listeners = findListeners(listenerID);
    if (listeners != nullptr) {
        // Each listener sees the event with its associated node as current target, null for
        // fixed-priority ones; the loop stops once a callback stops the event.
        auto onEvent = [event](EventListener* listener) -> bool {
            event->setCurrentTarget(listener->getAssociatedNode());
            // Touch listeners have no general callback; one registered under a custom id is skipped.
            if (listener->getOnEvent()) {
                listener->getOnEvent()(event);
            }
            return event->isStopped();
        };
        dispatchEventToListeners(listeners, onEvent);
    }

    // Cleanup runs after all callbacks and only has effect in the outermost dispatch.
    updateListeners(event);
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* optionalUserData)
{
    EventCustom event(eventName);
    // The user data pointer is handed to listeners as is; the event lives on the stack for the
    // length of the dispatch.
    event.setUserData(optionalUserData);
    dispatchEvent(&event);
}

void EventDispatcher::dispatchTouchEvent(EventTouch* event)
{
    // Both touch groups are sorted up front, since either may receive this event.
    sortEventListeners(EventListenerTouchOneByOne::LISTENER_ID);
    sortEventListeners(EventListenerTouchAllAtOnce::LISTENER_ID);

    EventListenerVector* oneByOneListeners = findListeners(EventListenerTouchOneByOne::LISTENER_ID);
    EventListenerVector* allAtOnceListeners = findListeners(EventListenerTouchAllAtOnce::LISTENER_ID);
    if (oneByOneListeners == nullptr && allAtOnceListeners == nullptr) {
        return;
    }

    // Swallowed touches are taken out of the set only when all-at-once listeners exist to receive
    // what remains.
    const bool needsMutableSet = oneByOneListeners != nullptr && allAtOnceListeners != nullptr;
    // Copies: a callback may hand the event another touch list while it is being served.
    const std::vector<Touch*> originalTouches = event->getTouches();
    std::vector<Touch*> mutableTouches = originalTouches;
    // mutableIndex tracks where the current touch sits in mutableTouches. For [t0, t1, t2],
    // swallowing t0 erases index 0 and keeps the index at 0, where t1 now sits; t1 not swallowed
    // moves it to 1, where t2 sits.
    size_t mutableIndex = 0;

    if (oneByOneListeners != nullptr) {
        for (Touch* touch : originalTouches) {
            bool isSwallowed = false;
            auto onTouchEvent = [&](EventListener* l) -> bool {
                auto* listener = static_cast<EventListenerTouchOneByOne*>(l);
                if (!listener->isRegistered()) {
                    return false;
                }
                event->setCurrentTarget(listener->getAssociatedNode());

                bool isClaimed = false;
                std::vector<Touch*>& claimedTouches = listener->getClaimedTouches();
                const EventTouch::EventCode eventCode = event->getEventCode();
                // Only BEGAN can claim a touch, through the result of onTouchBegan; later codes
                // reach a listener only for touches it claimed.
                if (eventCode == EventTouch::EventCode::BEGAN) {
                    if (listener->onTouchBegan) {
                        isClaimed = listener->onTouchBegan(touch, event);
                        // Registered is checked again because onTouchBegan may have removed the
                        // listener.
                        if (isClaimed && listener->isRegistered()) {
                            claimedTouches.push_back(touch);
                        }
                    }
                } else if (std::find(claimedTouches.begin(), claimedTouches.end(), touch) != claimedTouches.end()) {
                    isClaimed = true;
                    // ENDED and CANCELLED drop the claim, so this listener does not match the
                    // touch object again.
                    auto forgetTouch = [&]() {
                        if (!listener->isRegistered()) {
                            return;
                        }
                        auto position = std::find(claimedTouches.begin(), claimedTouches.end(), touch);
                        if (position != claimedTouches.end()) {
                            claimedTouches.erase(position);
                        }
                    };
                    switch (eventCode) {
                    case EventTouch::EventCode::MOVED:
                        if (listener->onTouchMoved) {
                            listener->onTouchMoved(touch, event);
                        }
                        break;
                    case EventTouch::EventCode::ENDED:
                        if (listener->onTouchEnded) {
                            listener->onTouchEnded(touch, event);
                        }
                        forgetTouch();
                        break;
                    case EventTouch::EventCode::CANCELLED:
                        if (listener->onTouchCancelled) {
                            listener->onTouchCancelled(touch, event);
                        }
                        forgetTouch();
                        break;
                    default:
                        break;
                    }
                }

                // A stopped event ends the whole touch dispatch after cleanup; the isStopped check
                // after the loop then returns without reaching the all-at-once listeners.
                if (event->isStopped()) {
                    updateListeners(event);
                    return true;
                }
                // Swallowing needs a claim and a still-registered listener; returning true keeps
                // the touch from the remaining one-by-one listeners even when no all-at-once
                // listener exists.
                if (isClaimed && listener->isRegistered() && listener->isSwallowTouches()) {
                    if (needsMutableSet && mutableIndex < mutableTouches.size()) {
                        mutableTouches.erase(mutableTouches.begin() + static_cast<ssize_t>(mutableIndex));
                        isSwallowed = true;
                    }
                    return true;
                }
                return false;
            };

            dispatchEventToListeners(oneByOneListeners, onTouchEvent);
            if (event->isStopped()) {
                return;
            }
            // An unswallowed touch stays in the set, so the index steps past it.
            if (!isSwallowed) {
                ++mutableIndex;
            }
        }
    }

    // Looked up again: the record may have been emptied and freed by a removal meanwhile.
    allAtOnceListeners = findListeners(EventListenerTouchAllAtOnce::LISTENER_ID);
    // All-at-once listeners run only if some touch survived swallowing, and they all get the same
    // remaining set.
    if (allAtOnceListeners != nullptr && !mutableTouches.empty()) {
        auto onTouchesEvent = [&](EventListener* l) -> bool {
            auto* listener = static_cast<EventListenerTouchAllAtOnce*>(l);
            if (!listener->isRegistered()) {
                return false;
            }
            event->setCurrentTarget(listener->getAssociatedNode());
            // The event code picks one of four callbacks; any other code leaves callback null and
            // calls nothing.
            const EventListenerTouchAllAtOnce::ccTouchesCallback* callback = nullptr;
            switch (event->getEventCode()) {
            case EventTouch::EventCode::BEGAN:
                callback = &listener->onTouchesBegan;
                break;
            case EventTouch::EventCode::MOVED:
                callback = &listener->onTouchesMoved;
                break;
            case EventTouch::EventCode::ENDED:
                callback = &listener->onTouchesEnded;
                break;
            case EventTouch::EventCode::CANCELLED:
                callback = &listener->onTouchesCancelled;
                break;
            default:
                break;
            }
            if (callback != nullptr && *callback) {
                (*callback)(mutableTouches, event);
            }
            if (event->isStopped()) {
                updateListeners(event);
                return true;
            }
            return false;
        };
        dispatchEventToListeners(allAtOnceListeners, onTouchesEvent);
        if (event->isStopped()) {
            return;
        }
    }

    updateListeners(event);
}

void EventDispatcher::updateListeners(Event* event)
{
    // Nested dispatches leave cleanup to the outermost one, whose guard count is 1.
    if (_inDispatch > 1) {
        return;
    }

    auto onUpdateListeners = [this](const EventListener::ListenerID& listenerID) {
        EventListenerVector* listeners = findListeners(listenerID);
        if (listeners == nullptr) {
            return;
        }
        // Each listener marked unregistered during the dispatch is erased and given the release
        // that removal deferred.
        auto eraseUnregistered = [](std::vector<EventListener*>* vector) {
            if (vector == nullptr) {
                return;
            }
            for (auto position = vector->begin(); position != vector->end();) {
                EventListener* listener = *position;
                if (!listener->isRegistered()) {
                    position = vector->erase(position);
                    listener->release();
                } else {
                    ++position;
                }
            }
        };
        eraseUnregistered(listeners->getSceneGraphPriorityListeners());
        eraseUnregistered(listeners->getFixedPriorityListeners());
        // Lists left empty are freed, and a group with both lists gone is deleted by the loop
        // below.
        if (listeners->getSceneGraphPriorityListeners() != nullptr &&
            listeners->getSceneGraphPriorityListeners()->empty()) {
            listeners->clearSceneGraphListeners();
        }
        if (listeners->getFixedPriorityListeners() != nullptr && listeners->getFixedPriorityListeners()->empty()) {
            listeners->clearFixedListeners();
        }
    };

    // Only the groups this event could reach are cleaned: both touch groups for a touch event,
    // otherwise the event's own id.
    if (event->getType() == Event::Type::TOUCH) {
        onUpdateListeners(EventListenerTouchOneByOne::LISTENER_ID);
        onUpdateListeners(EventListenerTouchAllAtOnce::LISTENER_ID);
    } else {
        onUpdateListeners(getListenerID(event));
    }

    // Empty groups anywhere in the map are freed along with their dirty flags.
    for (auto entry = _listenerMap.begin(); entry != _listenerMap.end();) {
        if (entry->second->empty()) {
            _priorityDirtyFlagMap.erase(entry->first);
            delete entry->second;
            entry = _listenerMap.erase(entry);
        } else {
            ++entry;
        }
    }

    // Waiting listeners are added last, after cleanup, and are sorted at the next dispatch through
    // the dirty flags that forceAddEventListener sets.
    if (!_toAddedListeners.empty()) {
        for (EventListener* listener : _toAddedListeners) {
            forceAddEventListener(listener);
        }
        _toAddedListeners.clear();
    }
}

EventDispatcher::EventListenerVector* EventDispatcher::findListeners(const EventListener::ListenerID& listenerID) const
{
    auto found = _listenerMap.find(listenerID);
    return found == _listenerMap.end() ? nullptr : found->second;
}

// Custom events use their name as id, so a custom listener only hears events of its own name;
// types not listed map to an empty id.
EventListener::ListenerID EventDispatcher::getListenerID(Event* event)
{
    switch (event->getType()) {
    case Event::Type::ACCELERATION:
        return EventListenerAcceleration::LISTENER_ID;
    case Event::Type::CUSTOM:
        return static_cast<EventCustom*>(event)->getEventName();
    case Event::Type::KEYBOARD:
        return EventListenerKeyboard::LISTENER_ID;
    case Event::Type::MOUSE:
        return EventListenerMouse::LISTENER_ID;
    case Event::Type::FOCUS:
        return FOCUS_LISTENER_ID;
    case Event::Type::GAME_CONTROLLER:
        return CONTROLLER_LISTENER_ID;
    default:
        return std::string();
    }
}

}  // namespace reef
