// The frame every search runs in: its argument and selector checks, the access slot of its
// side, and that side's files, closed and released again on every way out.
#pragma once

namespace ejdict {

class SearchFrame {
public:
    // op: the operation number of the access control; english: which side's files it reads.
    SearchFrame(int op, bool english) : op_(op), english_(english) {}
    SearchFrame(const SearchFrame&) = delete;
    SearchFrame& operator=(const SearchFrame&) = delete;
    ~SearchFrame();

    // Checks the selector (and that the caller's arguments were given), falls back from
    // "both" to the basic dictionary when no user dictionary is loaded, checks in and opens
    // the files. Anything but 1 is the status the search returns.
    int begin(bool argumentsGiven, unsigned char& selector);

private:
    int op_;
    bool english_;
    bool checkedIn_ = false;
};

}  // namespace ejdict
