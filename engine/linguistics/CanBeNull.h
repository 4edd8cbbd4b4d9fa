// An optional value held as a heap copy; empty when the pointer is null.
#pragma once

template <class T>
class CanBeNull {
public:
    CanBeNull() = default;
    CanBeNull(const T& value) : fValue(new T(value)) {}
    CanBeNull(const CanBeNull& other) : fValue(other.fValue ? new T(*other.fValue) : nullptr) {}
    CanBeNull& operator=(const CanBeNull& other) {
        if (this != &other) {
            // The other may hold the last reference to something this one keeps alive only
            // through its own value, so copy before letting go.
            T* copy = other.fValue ? new T(*other.fValue) : nullptr;
            delete fValue;
            fValue = copy;
        }
        return *this;
    }
    ~CanBeNull() { delete fValue; }

    // Releases whatever was held, even a value that refers to the same representation.
    void Set(const T& value) {
        T* copy = new T(value);
        delete fValue;
        fValue = copy;
    }
    void Clear() {
        delete fValue;
        fValue = nullptr;
    }

    bool IsNull() const { return fValue == nullptr; }
    T* Get() { return fValue; }
    const T* Get() const { return fValue; }
    T& operator*() { return *fValue; }
    const T& operator*() const { return *fValue; }
    T* operator->() { return fValue; }
    const T* operator->() const { return fValue; }

private:
    T* fValue = nullptr;
};
