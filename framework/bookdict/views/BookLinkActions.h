// What the look-up panel does with a followed picture or sound link of an entry: reads the
// entry the link belongs to, takes the picture or clip its code names, and shows the picture in
// a window of the entry view or hands the clip to the player.
#pragma once

#include "framework/bookdict/EntryRecords.h"

namespace bookdict {

class ZelkoResultView;
class SoundPlayer;

// Opens (or brings forward) the picture window of the link in `view`'s picture-window list.
// False, and nothing shown, when the entry or its picture cannot be read.
bool showLinkedPicture(const LinkData& link, ZelkoResultView* view);
// Starts the link's clip and returns at once; false when the entry or its clip cannot be read
// or no player takes it. Without a player given, the process-wide one plays it.
bool playLinkedSound(const LinkData& link, SoundPlayer* player = nullptr);

}  // namespace bookdict
