/*
 * Keeps two kinds of links between components and holds plain string lists. Ownership runs one
 * way: a component sits in its owner's list, and leaves it when it is freed first.
 * Free-notification links are stored at both ends, so a dying component can cut each link and tell
 * its partner. The destructor deals with those partners first, then frees what it owns, and last
 * leaves its own owner.
 */
#include "platform/vcl/Classes.h"

#include <algorithm>

TComponent::TComponent(TComponent* owner) {
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
    destroying_ = true;
    while (!freeNotifies_.empty()) {
        TComponent* other = freeNotifies_.back();
        // The link is taken out of both lists before Notification runs, so the loop ends and the
        // partner keeps no pointer to this component there.
        freeNotifies_.pop_back();
        auto& back = other->freeNotifies_;
        back.erase(std::remove(back.begin(), back.end(), this), back.end());
        other->Notification(this, opRemove);
    }
    DestroyComponents();
    if (owner_) owner_->RemoveComponent(this);
}

void TComponent::FreeNotification(TComponent* component) {
    if (!component || component == this) return;
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) != freeNotifies_.end()) return;
    freeNotifies_.push_back(component);
    component->freeNotifies_.push_back(this);
}

void TComponent::Notification(TComponent*, TOperation) {}

void TComponent::InsertComponent(TComponent* component) {
    // A component has one owner at most, so it leaves the old owner's list first.
    if (component->owner_) component->owner_->RemoveComponent(component);
    components_.push_back(component);
    component->owner_ = this;
}

void TComponent::RemoveComponent(TComponent* component) {
    auto it = std::find(components_.begin(), components_.end(), component);
    if (it == components_.end()) return;
    components_.erase(it);
    component->owner_ = nullptr;
}

void TComponent::DestroyComponents() {
    // Each freed component removes itself from the list.
    while (!components_.empty()) {
        TComponent* last = components_.back();
        delete last;
        if (!components_.empty() && components_.back() == last) components_.pop_back();
    }
}

int TStringList::AddObject(const AnsiString& s, TObject* object) {
    items_.push_back({s, object});
    Changed();
    return Count() - 1;
}

const AnsiString& TStringList::Strings(int index) const {
    static const AnsiString none;
    return Has(index) ? items_[static_cast<std::size_t>(index)].text : none;
}

int TStringList::IndexOfObject(const TObject* object) const {
    for (int i = 0; i < Count(); ++i)
        if (items_[static_cast<std::size_t>(i)].object == object) return i;
    return -1;
}

int TStringList::IndexOf(const AnsiString& s) const {
    for (int i = 0; i < Count(); ++i)
        if (SameText(items_[static_cast<std::size_t>(i)].text, s)) return i;
    return -1;
}

bool SameText(const AnsiString& a, const AnsiString& b) {
    if (a.Length() != b.Length()) return false;
    for (int i = 0; i < a.Length(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        // Only A to Z fold, by adding 32 ('A' is 65, 'a' is 97); bytes from 128 up must match
        // exactly.
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
    }
    return true;
}
