// A part an object may carry, kept on the heap: an absent part costs one pointer instead
// of its whole size. Every definition of every scene read and every live object holds
// all the parts, and most carry two or three, so inline optionals were most of their
// size. It reads like std::optional: test it, `->`, `*`, `emplace`, `reset`, assign a
// value or std::nullopt. A copy copies the part; a move hands the box over.
#pragma once

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace stage {

template <class T>
class Boxed {
    // What a part may be assigned from besides a box or std::nullopt: what T takes.
    template <class U>
    static constexpr bool kTakes =
        std::conjunction_v<std::is_assignable<T&, U&&>, std::is_constructible<T, U&&>,
                           std::negation<std::is_same<std::remove_cvref_t<U>, Boxed>>,
                           std::negation<std::is_same<std::remove_cvref_t<U>, std::nullopt_t>>>;

public:
    using value_type = T;

    Boxed() = default;
    Boxed(std::nullopt_t) {}
    Boxed(const T& v) : box_(std::make_unique<T>(v)) {}
    Boxed(T&& v) : box_(std::make_unique<T>(std::move(v))) {}
    Boxed(const Boxed& o) : box_(o.box_ ? std::make_unique<T>(*o.box_) : nullptr) {}
    Boxed(Boxed&&) noexcept = default;

    // A copy over a part already there fills its box, so copying a definition onto a
    // live object again (a scene reloaded) keeps what the part has allocated.
    Boxed& operator=(const Boxed& o) {
        if (!o.box_)
            box_.reset();
        else if (box_)
            *box_ = *o.box_;
        else
            box_ = std::make_unique<T>(*o.box_);
        return *this;
    }
    Boxed& operator=(Boxed&&) noexcept = default;
    Boxed& operator=(std::nullopt_t) {
        box_.reset();
        return *this;
    }
    template <class U = T, std::enable_if_t<kTakes<U>, int> = 0>
    Boxed& operator=(U&& v) {
        if (box_)
            *box_ = std::forward<U>(v);
        else
            box_ = std::make_unique<T>(std::forward<U>(v));
        return *this;
    }

    template <class... A>
    T& emplace(A&&... a) {
        box_ = std::make_unique<T>(std::forward<A>(a)...);
        return *box_;
    }
    void reset() noexcept { box_.reset(); }

    bool has_value() const noexcept { return box_ != nullptr; }
    explicit operator bool() const noexcept { return box_ != nullptr; }

    T* operator->() noexcept { return box_.get(); }
    const T* operator->() const noexcept { return box_.get(); }
    T& operator*() noexcept { return *box_; }
    const T& operator*() const noexcept { return *box_; }
    template <class U>
    T value_or(U&& otherwise) const {
        return box_ ? *box_ : T(std::forward<U>(otherwise));
    }

    // Equal when both are empty or both hold equal parts, as std::optional compares.
    friend bool operator==(const Boxed& a, const Boxed& b) {
        return a.has_value() == b.has_value() && (!a.has_value() || *a == *b);
    }

private:
    std::unique_ptr<T> box_;
};

}  // namespace stage
