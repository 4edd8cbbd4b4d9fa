// Conversions between path strings, file specifications and references; folder creation;
// classic colon paths; type and creator codes and the folder search by them.
//
// Type and creator codes live in the extended attributes "user.orvantide.type" and
// "user.orvantide.creator" of the item (four bytes each, first character first).
#pragma once

#include "framework/services/QkcTypes.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// True when the path names an existing item and the specification was filled; on failure the
// specification's name is emptied.
bool qkcCFStringToFSSpec(const QString& path, QkcFileSpec& spec);
// True when the path names an existing item (the suite's existence test).
bool qkcCFStringToFSRef(const QString& path, QkcFileRef& ref);
// The path of the specification, or a null string for an empty one.
QString qkcFSSpecToCFString(const QkcFileSpec& spec);
// The UTF-8 POSIX path, NUL-terminated, into the buffer; kQkcParamErr when it does not fit.
OSStatus qkcFSSpecToUTF8Path(const QkcFileSpec& spec, char* buffer, std::size_t size);
// At most size-1 bytes of UTF-8 (whole characters only), then a NUL. Answers the byte count
// written before the NUL.
std::size_t qkcGetBytesFromCFString(const QString& string, char* buffer, std::size_t size);
// A new NUL-terminated UTF-8 block of exactly the string's length plus one; the caller
// releases it with free(). Null when the block cannot be had.
char* CreateUTF8CStringFromCFString(const QString& string);

// Creates the folder and every missing folder above it.
OSStatus qkcCreateFolder(const QString& path);
// Creates one folder named `legacyName` (Mac Japanese bytes, at most 255) in `parent`.
OSStatus qkcMakeFolderInFolderX(const QkcFileRef& parent, std::string_view legacyName, QkcFileRef& created);
// The current user's home folder.
QString qkcUserFolderCreateCopy();

// The classic full path of the item ("Volume:Folder:Item", a folder ends in ':') in Mac
// Japanese bytes. An item that does not exist yet gets its path from its parent. On failure
// `bytes` is empty (nullopt) and `length` 0.
OSStatus qkcGetClassicFullPath(const QkcFileSpec& spec, long& length, std::optional<std::string>& bytes);
// Name the root volume carries in classic paths.
inline constexpr std::string_view kQkcRootVolumeName = "Root";

// Type and creator codes of an item; 0 for a code the item does not carry.
OSStatus qkcGetFileTypeCreator(const QString& path, OSType& type, OSType& creator);
OSStatus qkcSetFileTypeCreator(const QString& path, OSType type, OSType creator);

// With `restart`, starts a search of the folder (one search per process); every call yields
// the next item whose file type is `type` (the creator is not compared), or kQkcNoMoreItems
// when the folder is exhausted.
OSStatus qkcCreatorTypeFileSearchInFolder(const QkcFileSpec& folder, OSType creator, OSType type,
                                          QkcFileSpec& found, bool restart);
