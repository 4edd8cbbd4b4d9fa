#include "engine/driver/PostEdit.h"

void CPostEdit::GetPostInfo(std::vector<PostIF>& records, std::string source, std::string translation) const {
    records.clear();
    // Records never point outside the texts they are read against.
    for (const PostIF& r : records_) {
        if (r.sPtr < 0 || r.sLen < 0 || static_cast<std::size_t>(r.sPtr) + r.sLen > source.size()) continue;
        if (r.rPtr < 0 || r.rLen < 0 || static_cast<std::size_t>(r.rPtr) + r.rLen > translation.size()) continue;
        records.push_back(r);
    }
}
