// One book's search layer: query strings into hit sets, the book facts kept from the catalog
// and EXINFO.INI, and the multi-search blocks.
#pragma once

#include "framework/bookdict/AvlTree.h"
#include "framework/bookdict/CSDicObject.h"
#include "framework/bookdict/HitSet.h"

#include <string>
#include <vector>

namespace bookdict {

struct _SDICMULTIREFLIST;  // candidate lists, built by the media layer

struct _EPMULTISEARCHITEM {
    uint16_t kind = 0;
    uint8_t flag = 0;
    uint32_t firstBlock = 0;
    uint32_t lastBlock = 0;
};

struct _EPMULTISEARCHENTRY {
    std::string label;  // EUC-JP, at most 31 bytes
    std::vector<_EPMULTISEARCHITEM> items;
    bool hasCandidates = false;
    _SDICMULTIREFLIST* refList = nullptr;  // owned by whoever builds it
};

struct _EPMULTISEARCHBLOCK {
    uint16_t index = 0;
    std::string name;  // at most 63 bytes
    std::vector<_EPMULTISEARCHENTRY> entries;
};

int Fp_CompareMultiBlockIdx(const void* existing, const void* probe);  // probe: uint16_t index

class CSSingleDicObject : public CSDicObject {
public:
    uint32_t Fn_ExecIndexSearch(const char* query, int flag, bool keepPrevious, long* hitCount, long* firstIndex);
    uint32_t Fn_GetSearchResult(uint32_t index, _SDICITEMADDRESS* item);
    long Fn_GetHitCount() const { return m_hits.count(); }
    void Fn_ClearSearchResult() { m_hits.clear(); }

    virtual uint32_t Fn_GetMultiSearchCount(uint16_t* count);
    virtual uint32_t Fn_GetMultiSearchName(uint16_t block, char** name);
    virtual uint32_t Fn_GetMultiSearchEntryCount(uint16_t block, uint8_t* count);
    virtual uint32_t Fn_GetMultiSearchEntryInfo(uint16_t block, uint8_t entry, char** label, bool* hasCandidates);

    virtual uint32_t Fn_GetPublisherInfo(char** text, uint32_t* length);
    virtual int Fn_GetPublisherVersion() { return m_publisherVersion; }
    virtual uint32_t Fn_GetContentType(uint32_t* type);
    virtual uint32_t Fn_GetDataSpecVersion(uint32_t* major, uint32_t* minor);

    // One search term (marker and key, NUL-terminated) into its hits and its first hit.
    virtual uint32_t Fp_SearchSingleKey(const char* term, HitTree* hits, _SDICITEMADDRESS* firstHit) = 0;

    static HitTree Fp_CompositeTree(const HitTree& a, const HitTree& b, bool conjunction);

protected:
    const _EPMULTISEARCHBLOCK* multiBlock(uint16_t index) const;

    std::string m_publisherInfo;
    bool m_hasPublisherInfo = false;
    int m_publisherVersion = 1;
    uint32_t m_contentType = 0;
    uint32_t m_specMajor = 0, m_specMinor = 0;
    OwnedTree<_EPMULTISEARCHBLOCK> m_multiBlocks;
    uint16_t m_multiBlockCount = 0;
    uint16_t m_selectedMulti = 0xFFFF;
    int m_prefixMatch = 0;
    int m_pass = 0;
    bool m_exactViaForward = true;
    HitTree m_hits;

private:
    uint32_t Fp_ParseAndSearch(const std::string& query, std::size_t& position, HitTree& tree,
                               _SDICITEMADDRESS& firstHit, bool& haveFirst, int depth, bool& stop);
};

}  // namespace bookdict
