#pragma once
// Component: a behaviour on a scene object.
//
// Lifecycle, as the engine calls it:
// - Awake: once, when the component exists on an object that is active in the hierarchy (at
//   creation, or when the object is first switched on). Called also for a disabled component.
// - OnEnable / OnDisable: each time the component becomes enabled-and-active or stops being so.
// - Start: once, in the frame's start step before the first Update after it is first enabled on
//   an active object. Components that start in the same step go by TypeInfo::executionOrder,
//   then by the order they became ready.
// - Update / LateUpdate: every frame while enabled on an active object and started.
// - OnDestroy: when the component or its object is destroyed (end of frame), after OnDisable.
// - OnTriggerEnter / OnTriggerExit: from the physics step, while enabled.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;

class Component : public Object {
  public:
    Component() = default;
    ~Component() override;

    static const TypeInfo& StaticType();
    static void DescribeType(TypeBuilder<Component>& t);
    virtual const TypeInfo& Type() const { return StaticType(); }

    GameObject& gameObject() const { return *gameObject_; }
    // False only between construction and being added to an object.
    bool attached() const { return gameObject_ != nullptr; }
    Transform& transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view t) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}

    // Routines. Starting one on an object that is not active in the hierarchy logs a warning and
    // returns an empty handle.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Timed calls by name, in scaled time, through the class's method table. They keep firing
    // while the component is disabled or its object is switched off; they end when cancelled or
    // when the component is destroyed.
    void Invoke(std::string_view method, float delay);
    void InvokeRepeating(std::string_view method, float delay, float period);
    void CancelInvoke();
    void CancelInvoke(std::string_view method);
    bool IsInvoking(std::string_view method) const;
    bool IsInvoking() const;

    // Calls a listed method now (button bindings and the like). False, with a warning, when the
    // class has no such method or the argument kind does not match.
    bool CallMethod(std::string_view method, const MethodArg& arg = {});

    template <class T>
    T* GetComponent() const;

    // The class's own table when Type() describes exactly this object's class (not a base's
    // table inherited by a subclass without one); set when the component joins its object.
    const TypeInfo* exactType() const { return exactType_; }

  private:
    friend class GameObject;
    friend class Engine;
    friend class RoutineScheduler;
    GameObject* gameObject_ = nullptr;
    const TypeInfo* exactType_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableDelivered_ = false;  // OnEnable has run without a matching OnDisable
    bool started_ = false;
    bool startQueued_ = false;
    bool destroying_ = false;
    bool updatable_ = false;  // started, enabled and active: the Update loop's only test
    // The scheduler slots of the routines it runs: a few in place, so that starting one
    // allocates nothing; more spill to a list that keeps its room.
    class RoutineSlots {
      public:
        bool empty() const { return size_ == 0; }
        std::size_t size() const { return size_; }
        std::uint32_t operator[](std::size_t i) const {
            return i < kInPlace ? inPlace_[i] : spill_[i - kInPlace];
        }
        void push_back(std::uint32_t slot) {
            if (size_ < kInPlace)
                inPlace_[size_] = slot;
            else
                spill_.push_back(slot);
            ++size_;
        }
        // Takes `slot` out, the last one moving into its place.
        void SwapRemove(std::uint32_t slot) {
            for (std::size_t i = 0; i < size_; ++i) {
                if ((*this)[i] != slot) continue;
                At(i) = (*this)[size_ - 1];
                if (size_ > kInPlace) spill_.pop_back();
                --size_;
                return;
            }
        }

      private:
        static constexpr std::size_t kInPlace = 4;
        std::uint32_t& At(std::size_t i) {
            return i < kInPlace ? inPlace_[i] : spill_[i - kInPlace];
        }
        std::uint32_t inPlace_[kInPlace] = {};
        std::size_t size_ = 0;
        std::vector<std::uint32_t> spill_;
    };
    RoutineSlots routines_;
};

}  // namespace engine
