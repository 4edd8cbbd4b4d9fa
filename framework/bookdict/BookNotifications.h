// The names of the notifications the book views post through the framework's notification
// centre, and the keys of their user info, spelled as the look-up panels expect them.
#pragma once

namespace bookdict {

// A link of an entry was followed; the object is the link (LinkData), the user info holds the
// posting view under kQKPostMySelfKey.
inline constexpr const char* kQKHonmonNote = "QKHonmonNote";
// Text was dropped on an entry view; the object is the text.
inline constexpr const char* kQKDropReferenceNote = "QKDropReferenceNote";

inline constexpr const char* kQKPostMySelfKey = "QKPostMySelf";

}  // namespace bookdict
