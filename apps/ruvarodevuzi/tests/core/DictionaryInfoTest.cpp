// A document's dictionary information on its own: what names a dictionary, and what the
// alternative-word drawer keeps when it is handed information that names none.
#include "apps/ruvarodevuzi/core/DictionaryInfo.h"
#include "apps/ruvarodevuzi/core/ZEAltWordController.h"
#include "apps/ruvarodevuzi/tests/EditorTestSupport.h"

using namespace editortest;
using platform::PlistDict;
using platform::PlistValue;

namespace {

TEST_F(EditorTest, DictionaryInfoThatNamesNoneLeavesTheDrawerWhatItKnew) {
    EXPECT_FALSE(ZEDictionaryInfo::holds(PlistValue()));
    EXPECT_FALSE(ZEDictionaryInfo::holds(PlistValue(PlistDict{})));
    EXPECT_FALSE(ZEDictionaryInfo::holds(PlistValue("150")));
    EXPECT_TRUE(ZEDictionaryInfo::holds(PlistValue(PlistDict{{"150", "/Dictionaries/pmd.ZRet"}})));

    ZEAltWordController drawer(controller());
    ZEDictionaryInfo first;
    first.setEJ(PlistDict{{"150", "/Dictionaries/pmd.ZRet"}});
    first.setJE(PlistDict{{"1", "builtin://je/base"}});
    first.handTo(drawer);
    ASSERT_TRUE(drawer.dictInfoEJ() && drawer.dictInfoJE());

    // A later document state with English information only: the Japanese stays.
    ZEDictionaryInfo later;
    later.setEJ(PlistDict{{"200", "/Dictionaries/cardio.dic"}});
    later.setJE(PlistDict{});
    later.handTo(drawer);
    EXPECT_EQ(drawer.dictInfoEJ()->dict().count("200"), 1u);
    EXPECT_EQ(drawer.dictInfoEJ()->dict().count("150"), 0u);
    EXPECT_EQ(drawer.dictInfoJE()->dict().count("1"), 1u);
}

}  // namespace
