/*
 * Checks how a temporary dictionary keeps learning values, one float for each pair of fine POS and
 * paraphrase. The fixture makes one entry with a fine POS and two paraphrases, and the tests
 * record, read and clear values through those handles. They also remove fine POSs, paraphrases and
 * entries to see which values go along and which stay.
 */
#include "engine/linguistics/Dictionary_EX_Temporary.h"
#include "engine/linguistics/tests/DictionaryFixtures.h"

#include <gtest/gtest.h>

namespace {

class TemporaryLearning : public ::testing::Test {
protected:
    TemporaryLearning()
        : learning(static_cast<TempDict_EX_DictionaryLearningInterface*>(dictionary.GetDictionaryLearningInterface(true))),
          entry(dictionary.CreateNewEntry("fracture")),
          finePOS(entry.CreateNewFinePOS()),
          first(finePOS.CreateNewParaphrase()),
          second(finePOS.CreateNewParaphrase()) {}

    float valueOf(const FinePOS_EX& fp, const Paraphrase_EX& p) const {
        // Neither 99 nor -99 is stored by a test, so a failed look-up gives -99 and a success that
        // wrote nothing would show as 99.
        float value = 99.0f;
        return learning->GetLearningValue(fp, p, &value) ? value : -99.0f;
    }

    // Members are initialised in this order, whatever the constructor's list says: the dictionary
    // must come first, since the learning pointer and the handles are drawn from it.
    Dictionary_EX_Temporary dictionary;
    TempDict_EX_DictionaryLearningInterface* learning;
    Entry_EX entry;
    FinePOS_EX finePOS;
    Paraphrase_EX first;
    Paraphrase_EX second;
};

}  // namespace

TEST_F(TemporaryLearning, RecordsOneValuePerPair) {
    ASSERT_NE(learning, nullptr);
    EXPECT_FALSE(learning->IsReadOnly());
    EXPECT_TRUE(learning->GetUseLearning());

    // A miss must leave the caller's variable as it was, not set it to zero.
    float untouched = 0.25f;
    EXPECT_FALSE(learning->GetLearningValue(finePOS, first, &untouched));
    EXPECT_EQ(untouched, 0.25f);

    learning->SetLearningValue(finePOS, first, 0.5f);
    // The second call replaces the first: one record, holding -1 and not the sum of -0.5.
    learning->SetLearningValue(finePOS, first, -1.0f);
    EXPECT_EQ(learning->GetRecordCount(), 1u);
    EXPECT_EQ(valueOf(finePOS, first), -1.0f);
    EXPECT_FALSE(learning->IsRecorded(finePOS, second));

    // Another handle on the same entry names the same pair.
    Entry_EX looked = *dictionary.Lookup("FRACTURE");
    FinePOS_EX sameFinePOS(looked, finePOS.GetFinePosCookieID());
    Paraphrase_EX sameParaphrase(looked, first.GetParaphraseCookieID());
    EXPECT_TRUE(learning->IsRecorded(sameFinePOS, sameParaphrase));

    learning->ClearLearningValue(finePOS, second);  // absent: nothing changes
    EXPECT_EQ(learning->GetRecordCount(), 1u);
    learning->ClearLearningValue(sameFinePOS, sameParaphrase);
    EXPECT_FALSE(learning->IsRecorded(finePOS, first));

    learning->SetUseLearning(nullptr);  // ignored
    EXPECT_TRUE(learning->GetUseLearning());
    learning->FlushAllStats();
}

TEST_F(TemporaryLearning, DeleteAllStatsForgetsEverything) {
    learning->SetLearningValue(finePOS, first, 0.1f);
    learning->SetLearningValue(finePOS, second, 0.2f);
    learning->DeleteAllStats();
    EXPECT_FALSE(learning->IsRecorded(finePOS, first));
    EXPECT_FALSE(learning->IsRecorded(finePOS, second));
}

TEST_F(TemporaryLearning, ValuesGoWithTheirFinePOSOrParaphrase) {
    FinePOS_EX other = entry.CreateNewFinePOS();
    Paraphrase_EX otherParaphrase = other.CreateNewParaphrase();
    learning->SetLearningValue(finePOS, first, 0.1f);
    learning->SetLearningValue(finePOS, second, 0.2f);
    learning->SetLearningValue(other, otherParaphrase, 0.3f);

    // Two of the three records name this fine POS, so one is left.
    entry.RemoveFinePOS(finePOS);
    EXPECT_EQ(learning->GetRecordCount(), 1u);
    EXPECT_EQ(valueOf(other, otherParaphrase), 0.3f);

    other.RemoveParaphrase(otherParaphrase);
    EXPECT_EQ(learning->GetRecordCount(), 0u);
}

TEST_F(TemporaryLearning, AFollowersValuesGoWithItsBaseFormsParaphrases) {
    // A follower's values name its base form's paraphrases; removing the base form frees them,
    // so the values must not outlive it.
    FinePOS_EX follower = dictionary.CreateNewEntry("fractured").CreateNewFinePOS();
    follower.SetBaseForm(finePOS);
    // The follower has no paraphrase of its own yet, so its iterator yields one of the base
    // form's.
    learning->SetLearningValue(follower, *follower.GetParaphraseIterator(), 1.0f);
    learning->SetLearningValue(finePOS, first, 0.5f);
    entry.RemoveFinePOS(finePOS);
    EXPECT_EQ(learning->GetRecordCount(), 0u);
    // With the base form gone, the follower can be given its own paraphrase and recorded again.
    learning->SetLearningValue(follower, follower.CreateNewParaphrase(), 0.7f);
    EXPECT_EQ(learning->GetRecordCount(), 1u);
}

TEST_F(TemporaryLearning, ValuesKeepTheirEntriesAlive) {
    learning->SetLearningValue(finePOS, first, 0.75f);
    int countBefore = entry.GetRep()->GetCount();
    dictionary.RemoveEntry(entry);
    // The drop of exactly one shows that removal gives up a single hold on the entry.
    EXPECT_EQ(entry.GetRep()->GetCount(), countBefore - 1);
    EXPECT_EQ(valueOf(finePOS, first), 0.75f);
}
