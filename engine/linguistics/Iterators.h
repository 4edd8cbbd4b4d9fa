// Iterator handles of the dictionary model and the generic representations behind them.
//
// A handle is a value: copies share one representation until one of them moves, which first
// takes a clone of its own (copy-on-write), so advancing a copy never moves the original.
// Reading (IsAtEnd, operator*, ==) never clones.
#pragma once

#include "engine/linguistics/Shared.h"
#include "engine/tokens/ModuleInit.h"

#include <iterator>
#include <stdexcept>

template <class T>
class ForwardIteratorRep_ {
public:
    virtual ~ForwardIteratorRep_() = default;
    virtual ForwardIteratorRep_* Clone() const = 0;
    // Only defined when not at the end.
    virtual T Current() const = 0;
    virtual void GoForward() = 0;
    // Asked only of two representations of the same kind.
    virtual bool Equal(const ForwardIteratorRep_& other) const = 0;
    virtual bool IsAtEnd() const = 0;
};

template <class T>
class BidirectionalIteratorRep_ {
public:
    virtual ~BidirectionalIteratorRep_() = default;
    virtual BidirectionalIteratorRep_* Clone() const = 0;
    virtual T Current() const = 0;
    virtual void GoForward() = 0;
    virtual void GoBack() = 0;
    virtual bool Equal(const BidirectionalIteratorRep_& other) const = 0;
    virtual bool IsAtStart() const = 0;
    virtual bool IsAtEnd() const = 0;
};

// What the two handles share: a Shared handle over the representation, whose clone function
// is the representation's own Clone.
template <class Handle, class T, class RepType>
class IteratorHandle_ {
public:
    using Rep = RepType;

    // Takes ownership of a new representation.
    explicit IteratorHandle_(Rep* rep) : fShared(&IteratorHandle_::Clone, rep) {}

    static Rep* Clone(const Rep& rep) { return rep.Clone(); }

    Handle& operator++() {
        fShared.GetRep()->GoForward();
        return static_cast<Handle&>(*this);
    }
    // The result keeps the old position, sharing the old representation; this handle takes
    // a representation of its own as it moves.
    Handle operator++(int) {
        Handle old = static_cast<Handle&>(*this);
        ++*this;
        return old;
    }
    T operator*() const { return fShared.GetRep()->Current(); }
    bool IsAtEnd() const { return fShared.GetRep()->IsAtEnd(); }
    bool operator==(const IteratorHandle_& other) const { return fShared.GetRep()->Equal(*other.fShared.GetRep()); }

    const Rep* GetRep() const { return fShared.GetRep(); }
    // Unshares the representation first: the caller may change it.
    Rep* GetRep() { return fShared.GetRep(); }
    unsigned CountReferences() const { return fShared.CountReferences(); }

protected:
    Shared<Rep> fShared;
};

template <class T>
class ForwardIterator : public IteratorHandle_<ForwardIterator<T>, T, ForwardIteratorRep_<T>> {
public:
    using IteratorHandle_<ForwardIterator<T>, T, ForwardIteratorRep_<T>>::IteratorHandle_;
};

template <class T>
class BidirectionalIterator : public IteratorHandle_<BidirectionalIterator<T>, T, BidirectionalIteratorRep_<T>> {
public:
    using IteratorHandle_<BidirectionalIterator<T>, T, BidirectionalIteratorRep_<T>>::IteratorHandle_;

    BidirectionalIterator& operator--() {
        this->fShared.GetRep()->GoBack();
        return *this;
    }
    BidirectionalIterator operator--(int) {
        BidirectionalIterator old = *this;
        --*this;
        return old;
    }
    bool IsAtStart() const { return this->fShared.GetRep()->IsAtStart(); }
};

// Exactly one element. Two of them are equal when both are, or both are not, at their end,
// whatever their elements.
template <class T>
class SingleEltForwardIteratorRep_ : public ForwardIteratorRep_<T>, public BlockAllocated<SingleEltForwardIteratorRep_<T>> {
public:
    explicit SingleEltForwardIteratorRep_(const T& element) : fElement(element) {}

    ForwardIteratorRep_<T>* Clone() const override { return new SingleEltForwardIteratorRep_(*this); }
    T Current() const override { return fElement; }
    void GoForward() override { fAtEnd = true; }
    bool Equal(const ForwardIteratorRep_<T>& other) const override {
        auto* same = dynamic_cast<const SingleEltForwardIteratorRep_*>(&other);
        return same && same->fAtEnd == fAtEnd;
    }
    bool IsAtEnd() const override { return fAtEnd; }

private:
    T fElement;
    bool fAtEnd = false;
};

// Always at its end; every two are equal.
template <class T>
class EmptyForwardIteratorRep_ : public ForwardIteratorRep_<T>, public BlockAllocated<EmptyForwardIteratorRep_<T>> {
public:
    ForwardIteratorRep_<T>* Clone() const override { return new EmptyForwardIteratorRep_; }
    T Current() const override { throw std::logic_error("an empty iteration has no current element"); }
    void GoForward() override {}
    bool Equal(const ForwardIteratorRep_<T>&) const override { return true; }
    bool IsAtEnd() const override { return true; }
};

// Walks a private copy of a list or vector, so its elements stay alive and in place whatever
// happens to the container it was made from. Separate copies never compare equal.
template <class T, class Container>
class VectorByValueForwardIteratorRep_ : public ForwardIteratorRep_<T>,
                                         public BlockAllocated<VectorByValueForwardIteratorRep_<T, Container>> {
public:
    explicit VectorByValueForwardIteratorRep_(const Container& elements)
        : fElements(elements), fPosition(fElements.begin()) {}
    // A clone walks its own copy to the same index.
    VectorByValueForwardIteratorRep_(const VectorByValueForwardIteratorRep_& other)
        : fElements(other.fElements),
          fPosition(std::next(fElements.cbegin(), std::distance(other.fElements.cbegin(), other.fPosition))) {}
    VectorByValueForwardIteratorRep_& operator=(const VectorByValueForwardIteratorRep_&) = delete;

    ForwardIteratorRep_<T>* Clone() const override { return new VectorByValueForwardIteratorRep_(*this); }
    T Current() const override { return *fPosition; }
    void GoForward() override { ++fPosition; }
    bool Equal(const ForwardIteratorRep_<T>& other) const override {
        auto* same = dynamic_cast<const VectorByValueForwardIteratorRep_*>(&other);
        return same && same->fPosition == fPosition;
    }
    bool IsAtEnd() const override { return fPosition == fElements.end(); }

private:
    Container fElements;
    typename Container::const_iterator fPosition;
};

// Presents a bidirectional iteration as a forward one. A clone shares the wrapped
// representation until either of them advances.
template <class T>
class BiDir2ForwardIteratorRep_ : public ForwardIteratorRep_<T>, public BlockAllocated<BiDir2ForwardIteratorRep_<T>> {
public:
    explicit BiDir2ForwardIteratorRep_(const BidirectionalIterator<T>& iterator) : fIterator(iterator) {}

    ForwardIteratorRep_<T>* Clone() const override { return new BiDir2ForwardIteratorRep_(fIterator); }
    T Current() const override { return *fIterator; }
    void GoForward() override { ++fIterator; }
    bool Equal(const ForwardIteratorRep_<T>& other) const override {
        auto* same = dynamic_cast<const BiDir2ForwardIteratorRep_*>(&other);
        return same && fIterator.GetRep()->Equal(*same->fIterator.GetRep());
    }
    bool IsAtEnd() const override { return fIterator.IsAtEnd(); }

private:
    BidirectionalIterator<T> fIterator;
};

// Handles made on a new generic representation.
template <class T>
class SingleEltForwardIterator : public ForwardIterator<T> {
public:
    explicit SingleEltForwardIterator(const T& element)
        : ForwardIterator<T>(new SingleEltForwardIteratorRep_<T>(element)) {}
};

template <class T>
class EmptyForwardIterator : public ForwardIterator<T> {
public:
    EmptyForwardIterator() : ForwardIterator<T>(new EmptyForwardIteratorRep_<T>) {}
};

template <class T, class Container>
class VectorByValueForwardIterator : public ForwardIterator<T> {
public:
    explicit VectorByValueForwardIterator(const Container& elements)
        : ForwardIterator<T>(new VectorByValueForwardIteratorRep_<T, Container>(elements)) {}
};
