// Root classes of the class library: objects, components with owners and
// names, string lists.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/AnsiString.h"
#include "platform/Method.h"

class TObject {
public:
    virtual ~TObject() = default;
};

class TComponent;
enum TOperation { opInsert, opRemove };
using TNotifyEvent = TMethod<void(TObject* sender)>;

// A component belongs to its owner: the owner frees what it owns when it is
// freed itself, and a component that is freed first leaves its owner's list.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const { return components_[static_cast<std::size_t>(index)]; }

    const AnsiString& Name() const { return name_; }
    virtual void SetName(const AnsiString& name) { name_ = name; }

    std::intptr_t Tag = 0;

    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    // Frees every owned component, the last inserted first.
    void DestroyComponents();

    bool Destroying() const { return destroying_; }

    // Asks to be told (Notification with opRemove) when the component is
    // freed, so that a reference to it can be dropped in time.
    void FreeNotification(TComponent* component);
    virtual void Notification(TComponent* component, TOperation operation);

protected:
    // Marks the component as being destroyed; descendants call it first in
    // their destructors, so that notifications stop reaching it.
    void BeginDestruction() { destroying_ = true; }

private:
    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    // Both ends of every free-notification pair know each other.
    std::vector<TComponent*> freeNotifies_;
    AnsiString name_;
    bool destroying_ = false;
};

// An unsorted list of strings, each with an object; duplicates allowed,
// lookups ignore letter case. OnChange hears of every change, or of a batch
// of them once at the EndUpdate that ends the outermost update. An index
// outside the list reads as the empty string and no object, and a change
// at one changes nothing.
class TStringList : public TObject {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    int Add(const AnsiString& s) { return AddObject(s, nullptr); }
    int AddObject(const AnsiString& s, TObject* object);
    const AnsiString& Strings(int index) const;
    TObject* Objects(int index) const { return Has(index) ? items_[static_cast<std::size_t>(index)].object : nullptr; }
    void SetObject(int index, TObject* object) {
        if (!Has(index)) return;
        items_[static_cast<std::size_t>(index)].object = object;
        Changed();
    }
    // 0-based position of the first entry equal to s in any letter case, or -1.
    int IndexOf(const AnsiString& s) const;
    // 0-based position of the first entry with the object, or -1.
    int IndexOfObject(const TObject* object) const;
    void Delete(int index) {
        if (!Has(index)) return;
        items_.erase(items_.begin() + index);
        Changed();
    }
    void Clear() {
        items_.clear();
        Changed();
    }
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate() {
        if (--updateCount_ == 0 && changedInUpdate_) Changed();
    }
    int UpdateCount() const { return updateCount_; }
    TNotifyEvent OnChange;

private:
    bool Has(int index) const { return index >= 0 && index < Count(); }
    void Changed() {
        changedInUpdate_ = updateCount_ > 0;
        if (!changedInUpdate_ && OnChange) OnChange(this);
    }
    bool changedInUpdate_ = false;

    struct Item {
        AnsiString text;
        TObject* object;
    };
    std::vector<Item> items_;
    int updateCount_ = 0;
};

bool SameText(const AnsiString& a, const AnsiString& b);
