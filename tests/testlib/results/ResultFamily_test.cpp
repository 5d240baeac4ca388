/*
 * Parameterized tests run one suite over every record kind from AllRecordKinds, and a few plain
 * tests cover single kinds. The suite checks how Initialize builds the measurement set, lookup by
 * position and key, rating and the service records it makes, XML save and load round trips with
 * their load log entries, the error numbers and sources of failing calls, report tables and dialog
 * creation. Each test gets a fresh ResultWorld, which supplies the element, filter, configurations
 * and standards the kind's hooks work on, plus a fresh document for saves. The plain tests build
 * records through KindNamed, a fresh world per case, and the last one creates each record by
 * ProgID from a registered library.
 */
#include "ResultTestSupport.h"

#include "host/documents/HostErrorRaiser.h"
#include "host/documents/HostLoadLog.h"
#include "host/report/HostReport.h"
#include "host/units/HostServiceRecord.h"
#include "host/documents/HostXmlDocument.h"
#include "host/documents/HostXmlElement.h"
#include "host/documents/HostXmlNodeList.h"
#include "host/interfaces/IDialog.h"
#include "platform/base/ComError.h"
#include "platform/base/Conversions.h"
#include "platform/base/RegistryStore.h"
#include "platform/com/ComRuntime.h"
#include "support/Errors.h"
#include "support/TempFolder.h"
#include "testlib/core/FDialogWrapper.h"
#include "tests/platform/ui/fixture/IFixtureControl.h"
#include "tests/platform/ui/fixture/UiFixtureRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ztesting {
namespace {

using ztest::CMeasurement;
using ztest::CResultRecord;

// The numbers are compared as given with ComError::Number and load log codes: kWrongElement when
// Load gets an element not named exactly ResultItem, kNotCreated when Save has no document,
// kMeasurementError for a measurement the load cannot place.
constexpr int32_t kWrongElement = static_cast<int32_t>(0x8004A3EBu);
constexpr int32_t kNotCreated = static_cast<int32_t>(0x8004A3ECu);
constexpr int32_t kMeasurementError = static_cast<int32_t>(0x8004A3FFu);

// Direct child names in document order, duplicates kept, so tests can check both the order Save
// writes and how often an element repeats.
std::vector<std::string> ChildNames(const host::HostXmlElement& element)
{
    std::vector<std::string> names;
    auto children = element.ChildNodes();
    for (int32_t i = 0; i < children->Count(); ++i) names.push_back(children->Item(i)->Name());
    return names;
}

// Keys in the record's own measurement order, for comparison with the kind's expected key list,
// which is ordered too.
std::vector<std::string> KeysOf(const CResultRecord& record)
{
    std::vector<std::string> keys;
    for (const auto& measurement : record.Measurements()) keys.push_back(measurement->GetKey());
    return keys;
}

// The parameter bundles a kind's factory, its rate, skip and initialize hooks, the expected keys,
// the error source and the load text, so every test body below runs unchanged for each kind.
class ResultFamily : public testing::TestWithParam<RecordKind> {
protected:
    // Builds the record in this fixture's world, so later rate or skip calls through GetParam()
    // see the same filter and element.
    std::shared_ptr<CResultRecord> Make() { return GetParam().make(world); }

    // A record rated failed, with an analyzer index, a comment and a service record.
    std::shared_ptr<CResultRecord> MakeRated()
    {
        auto record = Make();
        // Rating with false gives StatusFailed and, while the filter's bit 0 is set, a service
        // record with code F.
        GetParam().rate(*record, world, false);
        record->SetMTIID(7);
        record->SetComment("Paddles worn");
        return record;
    }

    // Shared by Make and the hooks; tests change its filter flags or remove the element's filter
    // to steer service record creation.
    ResultWorld world;
    // Only the target for Save; a document able to create elements is all Save needs, as the last
    // check of the Save test shows.
    std::shared_ptr<host::HostXmlDocument> document = host::HostXmlDocument::Create();
};

TEST_P(ResultFamily, InitializeBuildsTheMeasurementSetInOrder)
{
    auto record = Make();
    EXPECT_EQ(KeysOf(*record), GetParam().keys);
    EXPECT_EQ(record->MeasurementCount(), static_cast<int32_t>(GetParam().keys.size()));
    EXPECT_EQ(record->Status(), CResultRecord::StatusNotRated);
    EXPECT_EQ(record->ServiceRecord(), nullptr);

    // By 1-based position and by key; anything else names none.
    const std::string& first = GetParam().keys.front();
    const std::string& last = GetParam().keys.back();
    // Asserted first so the dereference on the next line cannot run on a null result.
    ASSERT_TRUE(record->Measurement(plat::Variant(1)));
    EXPECT_EQ(record->Measurement(plat::Variant(1))->Key(), first);
    EXPECT_EQ(record->Measurement(plat::Variant(record->MeasurementCount()))->Key(), last);
    EXPECT_EQ(record->Measurement(plat::Variant(last))->Key(), last);
    // Position 0, count plus one, 1e30, an unknown key and an empty variant all give null:
    // positions are 1-based and out-of-range numbers neither wrap nor clamp.
    EXPECT_EQ(record->Measurement(plat::Variant(0)), nullptr);
    EXPECT_EQ(record->Measurement(plat::Variant(record->MeasurementCount() + 1)), nullptr);
    EXPECT_EQ(record->Measurement(plat::Variant(1e30)), nullptr);
    EXPECT_EQ(record->Measurement(plat::Variant("NONE")), nullptr);
    EXPECT_EQ(record->Measurement(plat::Variant()), nullptr);

    // Initialize again starts a new set.
    const std::shared_ptr<CMeasurement> former = record->Measurements().front();
    // Giving the old first measurement a value makes a reused object detectable: after Initialize
    // the front must be a different object with an empty value.
    former->SetValue(1.0);
    GetParam().initialize(*record, world);
    EXPECT_EQ(KeysOf(*record), GetParam().keys);
    EXPECT_NE(record->Measurements().front(), former);
    EXPECT_TRUE(record->Measurements().front()->GetValue().IsEmpty());
}

TEST_P(ResultFamily, CommentAndHasDialog)
{
    auto record = Make();
    // HasDialog follows the comment alone: true for any non-empty text, false again once it is set
    // to empty.
    EXPECT_FALSE(record->HasDialog());
    record->SetComment("x");
    EXPECT_TRUE(record->HasDialog());
    EXPECT_EQ(record->Comment(), "x");
    record->SetComment("");
    EXPECT_FALSE(record->HasDialog());
}

TEST_P(ResultFamily, RatingMakesTheServiceRecordTheFilterAsksFor)
{
    auto record = Make();
    // A passing rate makes a service record with an empty code, text beginning with a slash and
    // the FlagServiceRecord filter flag.
    GetParam().rate(*record, world, true);
    EXPECT_EQ(record->Status(), CResultRecord::StatusPassed);
    auto passed = record->ServiceRecord();
    ASSERT_TRUE(passed);
    EXPECT_EQ(passed->Code(), "");
    EXPECT_EQ(passed->Text().front(), '/');
    EXPECT_EQ(passed->FilterFlags(), host::HostTestFilter::FlagServiceRecord);

    GetParam().rate(*record, world, false);
    EXPECT_EQ(record->Status(), CResultRecord::StatusFailed);
    ASSERT_TRUE(record->ServiceRecord());
    EXPECT_EQ(record->ServiceRecord()->Code(), "F");

    // Skipping makes a record with code NA and empty text; this one is kept to prove later calls
    // leave it in place.
    GetParam().skip(*record, world);
    EXPECT_EQ(record->Status(), CResultRecord::StatusSkipped);
    auto skipped = record->ServiceRecord();
    ASSERT_TRUE(skipped);
    EXPECT_EQ(skipped->Code(), "NA");
    EXPECT_EQ(skipped->Text(), "");

    // Bit 0 clear: no new service record, the last one stays.
    world.filter->SetFlags(2);
    GetParam().rate(*record, world, true);
    EXPECT_EQ(record->Status(), CResultRecord::StatusPassed);
    EXPECT_EQ(record->ServiceRecord(), skipped);

    // Without a filter none is made either.
    world.filter->SetFlags(1);
    // The filter is reached through the world's element; with it removed, skip changes the status
    // but makes no service record.
    world.element->SetFilter(nullptr);
    GetParam().skip(*record, world);
    EXPECT_EQ(record->ServiceRecord(), skipped);
}

TEST_P(ResultFamily, SaveWritesMeasurementsOnlyForARatedResult)
{
    // Each case pairs a preparation with whether Measurement children must appear in the saved
    // element.
    struct Case {
        const char* what;
        std::function<void(CResultRecord&, ResultWorld&)> prepare;
        bool measurements;
    };
    const RecordKind& kind = GetParam();
    const Case cases[] = {
        {"not rated", [](CResultRecord&, ResultWorld&) {}, false},
        {"passed", [&](CResultRecord& r, ResultWorld& w) { kind.rate(r, w, true); }, true},
        {"failed", [&](CResultRecord& r, ResultWorld& w) { kind.rate(r, w, false); }, true},
        {"skipped", [&](CResultRecord& r, ResultWorld& w) { kind.skip(r, w); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A local world per case, so a rating or skip in one case cannot leave a filter state or
        // service record behind for the next.
        ResultWorld local;
        auto record = kind.make(local);
        c.prepare(*record, local);
        auto element = record->Save(document);
        ASSERT_TRUE(element);
        EXPECT_EQ(element->Name(), "ResultItem");
        const std::vector<std::string> names = ChildNames(*element);
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names.front(), "Status");
        const auto count = std::count(names.begin(), names.end(), "Measurement");
        // Only passed and failed records write one Measurement child per key; not rated and
        // skipped write none.
        EXPECT_EQ(count, c.measurements ? static_cast<long>(kind.keys.size()) : 0);
        // A ServiceRecord child appears exactly when the record holds one, which depends on how it
        // was prepared.
        EXPECT_EQ(std::count(names.begin(), names.end(), "ServiceRecord"), record->ServiceRecord() ? 1 : 0);
        // Comment and MTI were never set here, so neither may be written.
        EXPECT_EQ(std::count(names.begin(), names.end(), "Comment"), 0);
        EXPECT_FALSE(element->HasAttribute("MTI"));
    }
}

TEST_P(ResultFamily, TheAnalyzerIndexAndTheCommentAreWrittenOnlyWhenThere)
{
    struct Case {
        int32_t mti;
        const char* comment;
        const char* storedMti; // none: no attribute
    };
    // 0 and -1 write no MTI attribute; positive indexes are written in decimal; a comment
    // containing a newline still yields a single Comment child after Status.
    const Case cases[] = {{0, "", nullptr}, {-1, "", nullptr}, {7, "ok", "7"}, {123456, "a\nb", "123456"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mti);
        auto record = Make();
        record->SetMTIID(c.mti);
        record->SetComment(c.comment);
        auto element = record->Save(document);
        ASSERT_TRUE(element);
        EXPECT_EQ(element->HasAttribute("MTI"), c.storedMti != nullptr);
        if (c.storedMti) {
            EXPECT_EQ(element->GetAttribute("MTI"), c.storedMti);
        }
        const std::vector<std::string> names = ChildNames(*element);
        const std::vector<std::string> expected =
            std::string(c.comment).empty() ? std::vector<std::string>{"Status"} : std::vector<std::string>{"Status", "Comment"};
        EXPECT_EQ(names, expected);
    }
}

TEST_P(ResultFamily, ALoadAndSaveCycleKeepsEverything)
{
    auto saved = MakeRated();
    // The saved XML text is kept to compare byte for byte with a save of the loaded record.
    auto element = saved->Save(document);
    ASSERT_TRUE(element);
    const std::string xml = element->Xml();

    auto loaded = Make();
    auto log = std::make_shared<host::HostLoadLog>();
    loaded->Load(element, log);

    EXPECT_EQ(loaded->Status(), CResultRecord::StatusFailed);
    EXPECT_EQ(loaded->GetMTIID(), 7);
    EXPECT_EQ(loaded->Comment(), "Paddles worn");
    ASSERT_TRUE(loaded->ServiceRecord());
    EXPECT_EQ(loaded->ServiceRecord()->Code(), saved->ServiceRecord()->Code());
    EXPECT_EQ(loaded->ServiceRecord()->Text(), saved->ServiceRecord()->Text());
    ASSERT_EQ(KeysOf(*loaded), KeysOf(*saved));
    for (std::size_t i = 0; i < saved->Measurements().size(); ++i) {
        EXPECT_EQ(loaded->Measurements()[i]->GetValue(), saved->Measurements()[i]->GetValue());
        EXPECT_EQ(loaded->Measurements()[i]->GetStatus(), saved->Measurements()[i]->GetStatus());
    }
    // Saving the loaded record into a new document must give exactly the first XML, so load reads
    // back everything save writes.
    EXPECT_EQ(loaded->Save(host::HostXmlDocument::Create())->Xml(), xml);

    EXPECT_TRUE(log->Entries().empty()) << log->ToText();
    // Every section the load opened is closed again; the first is keyed by the kind's load text
    // translated under ZARVIK.
    EXPECT_EQ(log->OpenSectionCount(), 0);
    ASSERT_FALSE(log->Sections().empty());
    EXPECT_EQ(log->Sections().front().moduleKey, host::HostTranslator::Process()->Translate("ZARVIK", GetParam().loadText));
}

// Stored elements with empty texts: after one load and save, a further load and save changes
// nothing, whatever the record's own defaults are.
TEST_P(ResultFamily, ASecondLoadAndSaveChangesNothing)
{
    const std::string first = GetParam().keys.front();
    const std::string last = GetParam().keys.back();
    const std::string stored[] = {
        "<ResultItem><Measurement Key=\"" + first + "\"><Unit></Unit></Measurement></ResultItem>",
        "<ResultItem><Measurement Key=\"" + first + "\"><Description/><Unit/></Measurement>"
        "<Measurement Key=\"" + last + "\"><Description></Description><Unit>mV</Unit></Measurement></ResultItem>",
        "<ResultItem MTI=\"3\"><Comment></Comment><Measurement Key=\"" + last + "\"><Unit></Unit></Measurement>"
        "</ResultItem>",
    };
    // One cycle: parse the text, load it into a fresh record with its own log, and return the XML
    // of a save into a new document.
    auto cycle = [this](const std::string& xml) {
        auto in = host::HostXmlDocument::Create();
        in->LoadXml(xml);
        auto record = Make();
        record->Load(in->DocumentElement(), std::make_shared<host::HostLoadLog>());
        return record->Save(host::HostXmlDocument::Create())->Xml();
    };
    for (const std::string& xml : stored) {
        SCOPED_TRACE(xml);
        const std::string once = cycle(xml);
        // The first cycle may fill in defaults; a second cycle over its output must return it
        // unchanged.
        EXPECT_EQ(cycle(once), once);
    }
}

TEST_P(ResultFamily, LoadStartsFromAnUnratedRecordButKeepsTheIndexWithoutMti)
{
    auto record = MakeRated();
    auto document2 = host::HostXmlDocument::Create();
    document2->LoadXml("<ResultItem/>");
    // A null log is accepted; the empty ResultItem resets status and comment but, lacking an MTI
    // attribute, leaves the index at 7.
    record->Load(document2->DocumentElement(), nullptr);
    EXPECT_EQ(record->Status(), CResultRecord::StatusNotRated);
    EXPECT_EQ(record->Comment(), "");
    EXPECT_EQ(record->GetMTIID(), 7);

    struct Case {
        const char* mti;
        int32_t index;
        // The load log's entry; none for an index as a save writes it.
        const char* told;
    };
    // The leading number, rounded half to even; a number that does not fit keeps the index.
    // Any text but a unit's index as a save writes it is told, as an index the list lacks is.
    const char* const kNoIndex = "names the analyzer unit '%%2', which is no unit's index; it reads as ";
    // Only "12" reads back as a save writes it. For example "3.5abc" leads with 3.5, rounds half
    // to even to 4 and is logged; "99999999999" does not fit, so the index stays at the 5 set
    // before the load and a different message is logged.
    const Case cases[] = {
        {"12", 12, nullptr},
        {"2.5", 2, kNoIndex},
        {"3.5abc", 4, kNoIndex},
        {"1abc", 1, kNoIndex},
        {"01", 1, kNoIndex},
        {"x", 0, kNoIndex},
        {"-5", -5, kNoIndex},
        {"0", 0, kNoIndex},
        {"99999999999", 5, "Can not load the analyzer index '%%1'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mti);
        auto log = std::make_shared<host::HostLoadLog>();
        // Reset before each load so the case whose number does not fit shows the index left
        // untouched at 5.
        record->SetMTIID(5);
        document2->LoadXml(std::string("<ResultItem MTI=\"") + c.mti + "\"><Status>0</Status></ResultItem>");
        record->Load(document2->DocumentElement(), log);
        EXPECT_EQ(record->GetMTIID(), c.index);
        ASSERT_EQ(log->Entries().size(), c.told ? 1u : 0u) << log->ToText();
        if (c.told) {
            EXPECT_NE(log->Entries()[0].text.find(c.told), std::string::npos) << log->ToText();
            // Each logged index problem has severity 2.
            EXPECT_EQ(log->Entries()[0].severity, 2);
        }
    }
}

TEST_P(ResultFamily, LoadSkipsMeasurementsWithAMissingOrUnknownKey)
{
    auto saved = MakeRated();
    auto element = saved->Save(document);
    ASSERT_TRUE(element);
    // Two children that name no measurement of the record, before the good ones.
    auto item = document->CreateElement("ResultItem");
    // A Measurement with no Key attribute, the first logged problem.
    item->AddChildWithText("Measurement", "")->AddChildWithText("Description", "no key");
    // A key the record has no measurement for; the log entry carries the key as its first
    // argument.
    item->AddChildWithText("Measurement", "")->SetAttribute("Key", "QQQQ");
    // A ServiceRecord whose Filter attribute is empty, so its flags cannot be read; this is the
    // third entry.
    item->AddChildWithText("ServiceRecord", "")->SetAttribute("Filter", "");
    auto children = element->ChildNodes();
    for (int32_t i = 0; i < children->Count(); ++i) item->AppendChild(children->Item(i));

    auto loaded = Make();
    auto log = std::make_shared<host::HostLoadLog>();
    // Captures reports raised while loading; none are expected, as every problem here goes into
    // the log only.
    host::HostErrorRaiser::ReportCapture reports;
    loaded->Load(item, log);

    ASSERT_EQ(log->Entries().size(), 3u) << log->ToText();
    EXPECT_EQ(log->Entries()[0].code, kMeasurementError);
    EXPECT_EQ(log->Entries()[0].text, "Can not load a measurement because its key is missing");
    EXPECT_EQ(log->Entries()[1].code, kMeasurementError);
    EXPECT_EQ(log->Entries()[1].arguments.At(0), plat::Variant("QQQQ"));
    EXPECT_EQ(log->Entries()[2].text, "The filter flags of a service record cannot be read: '%%1'");
    // Entries belong to section 1, the section the load opened, which is closed again by the end.
    EXPECT_EQ(log->Entries()[0].section, 1);
    EXPECT_EQ(log->OpenSectionCount(), 0);
    EXPECT_TRUE(reports.Reports().empty());

    // The rest was read.
    EXPECT_EQ(loaded->Status(), CResultRecord::StatusFailed);
    EXPECT_EQ(loaded->Comment(), "Paddles worn");
    ASSERT_TRUE(loaded->ServiceRecord());
    // The skipped children add nothing: the record keeps exactly its own keys in order with the
    // saved values.
    EXPECT_EQ(KeysOf(*loaded), GetParam().keys);
    for (std::size_t i = 0; i < saved->Measurements().size(); ++i)
        EXPECT_EQ(loaded->Measurements()[i]->GetValue(), saved->Measurements()[i]->GetValue());
}

TEST_P(ResultFamily, LoadOfAnotherElementFailsWithTheRecordsCodeAndSource)
{
    // Names are matched with case, so both differently cased spellings fail like an unrelated
    // element.
    for (const char* xml : {"<resultItem/>", "<RESULTITEM/>", "<PlugInData/>"}) {
        SCOPED_TRACE(xml);
        auto record = MakeRated();
        auto other = host::HostXmlDocument::Create();
        other->LoadXml(xml);
        auto log = std::make_shared<host::HostLoadLog>();
        try {
            record->Load(other->DocumentElement(), log);
            ADD_FAILURE() << "loaded";
        } catch (const plat::ComError& error) {
            // The ComError carries kWrongElement and the kind's own error source.
            EXPECT_EQ(error.Number(), kWrongElement);
            EXPECT_EQ(error.Source(), GetParam().errorSource);
        }
        EXPECT_EQ(log->OpenSectionCount(), 0);
        // A rejected load leaves the record as it was, still failed with its comment, and closes
        // any log section it opened.
        EXPECT_EQ(record->Status(), CResultRecord::StatusFailed);
        EXPECT_EQ(record->Comment(), "Paddles worn");
    }
}

TEST_P(ResultFamily, SaveWithoutAnElementFailsWithTheRecordsCodeAndSource)
{
    auto record = Make();
    try {
        // A null document throws kNotCreated with the kind's source instead of returning null.
        record->Save(nullptr);
        FAIL() << "saved";
    } catch (const plat::ComError& error) {
        EXPECT_EQ(error.Number(), kNotCreated);
        EXPECT_EQ(error.Source(), GetParam().errorSource);
    }
    // A document that makes elements is all Save needs.
    EXPECT_EQ(ErrorNumberOf([&] { record->Save(document); }), 0);
}

TEST_P(ResultFamily, ReportTableOfTheMeasurements)
{
    auto record = Make();
    // With no report the call returns without writing anything or throwing.
    record->PrintReport(nullptr, nullptr); // nothing to write into

    GetParam().rate(*record, world, false);
    auto report = std::make_shared<host::HostReport>();
    // Body width 7360 sets the four variable columns: the fixed ones take 560 + 2240 + 560 = 3360,
    // and the remaining 4000 split four ways gives 1000 each.
    report->SetPageMetric(host::HostReport::MetricBodyWidth, 7360);
    record->PrintReport(report, nullptr);
    ASSERT_EQ(report->Tables().size(), 1u);
    const host::HostReport::Table& table = report->Tables()[0];
    EXPECT_EQ(table.columnFormat, "<+560|<2240|>+1000|>+1000|^+1000|<+!1000|<+560;");
    EXPECT_EQ(table.header, "|{\\i\\b Result:}|{\\i\\b Preset Value}|{\\i\\b Value}|{\\i\\b Unit};");
    // The table is written in 7 point, with no indent and a border of 1.
    EXPECT_EQ(table.fontSize, 7);
    EXPECT_EQ(table.indent, 0);
    EXPECT_EQ(table.border, 1);
    std::string rows;
    for (const auto& measurement : record->Measurements()) {
        std::string line;
        measurement->GetReportLine(report, line);
        rows += line;
    }
    // The table's rows are the measurements' own report lines joined in order, each ending in a
    // semicolon, so their count equals the key count.
    EXPECT_EQ(table.rows, rows);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), ';'), static_cast<long>(GetParam().keys.size()));

    // A narrow page gives negative widths, as they are.
    report->SetPageMetric(host::HostReport::MetricBodyWidth, 3000);
    record->PrintReport(report, nullptr);
    ASSERT_EQ(report->Tables().size(), 2u);
    // Width 3000 leaves 3000 - 3360 = -360, split four ways as -90 each, written as it is with no
    // clamping.
    EXPECT_EQ(report->Tables()[1].columnFormat, "<+560|<2240|>+-90|>+-90|^+-90|<+!-90|<+560;");

    // A report of failed measurements only writes nothing for a passed record.
    auto failedOnly = std::make_shared<host::HostReport>();
    // With FlagFailedOnly set a passed record adds no table at all.
    failedOnly->SetFlags(host::HostReport::FlagFailedOnly);
    auto passed = Make();
    ResultWorld other;
    GetParam().rate(*passed, other, true);
    passed->PrintReport(failedOnly, nullptr);
    EXPECT_TRUE(failedOnly->Tables().empty());
}

TEST_P(ResultFamily, CreateDialogShowsTheRecordInTheCommentView)
{
    // The comment view is played by the fixture control, registered under the view's ProgID.
    UiFixtureRegistry fixtures;
    // The dialog ProgID's CLSID key is pointed at the fixture control, so CreateDialog hosts the
    // fixture instead of the real view.
    plat::Registry().SetString(std::string(plat::kClassesRoot) + "\\" + CResultRecord::DialogProgId + "\\CLSID", "",
                               kFixtureControlClsid);

    auto record = Make();
    record->SetComment("Paddles worn");
    auto dialog = record->CreateDialog();
    ASSERT_TRUE(dialog);
    auto wrapper = std::dynamic_pointer_cast<ztest::FDialogWrapper>(dialog);
    ASSERT_TRUE(wrapper);
    ASSERT_TRUE(wrapper->Control());
    auto view = plat::QueryInterface<IFixtureControl>(wrapper->Control()->Object());
    ASSERT_TRUE(view);
    // The view was initialized once and given the record itself as its result data.
    EXPECT_EQ(view->Journal().initializeCount, 1);
    EXPECT_EQ(view->Journal().lastData.Query<host::IResultData>(), record);
    // Unload ends the dialog before the fixture registry goes out of scope.
    dialog->Unload();
}

// Without the view the record still gives its dialog, which shows nothing.
TEST_P(ResultFamily, CreateDialogWithoutTheViewGivesAnEmptyDialog)
{
    UiFixtureRegistry fixtures;
    auto record = Make();
    auto dialog = record->CreateDialog();
    ASSERT_TRUE(dialog);
    // With nothing registered the dialog is still returned, but its wrapper holds no control.
    EXPECT_EQ(std::dynamic_pointer_cast<ztest::FDialogWrapper>(dialog)->Control(), nullptr);
    dialog->Unload();
}

// One instance of every test above per record kind, named by KindName.
INSTANTIATE_TEST_SUITE_P(AllRecords, ResultFamily, testing::ValuesIn(AllRecordKinds()), KindName);

// The rows as the report shows them: caption, preset and value through the measurement's mask,
// and unit.
TEST(ResultReport, RowsOfMeasuredAndJudgedResults)
{
    // The largest Double in full, its last three digits grouped by the mask.
    const std::string kLargestChargeRows = "|      Energy|100.0|1.0|J;|      Peak Voltage||2.0|V;|      Peak Current||3.0|A;"
                                           "|      Charge Time||179769313486232" + std::string(291, '0') + " 000.0|s;";
    // Each case names a record kind, how its measurements are filled, and the rows its report must
    // show.
    struct Case {
        const char* record;
        std::function<void(CResultRecord&, ResultWorld&)> fill;
        const char* rows;
    };
    const Case cases[] = {
        {"CResultEnergy",
         [](CResultRecord& r, ResultWorld&) {
             // The reply is comma-separated and ends in CRLF: 2000 shows as "2 000.0" through the
             // mask's grouping, and 0.0045 shows as 4.5 in ms.
             dynamic_cast<ztest::CReplyResult&>(r).StoreResult("150.2,2000,50.1,0.0045\r\n");
         },
         "|      Energy|100.0|150.2|J;|      Peak Voltage||2 000.0|V;|      Peak Current||50.1|A;"
         "|      Pulse Width||4.5|ms;"},
        // A pulse width beyond the range once scaled is left unset, not shown as 0.0.
        {"CResultEnergy",
         [](CResultRecord& r, ResultWorld&) {
             dynamic_cast<ztest::CReplyResult&>(r).StoreResult("150.2,2000,50.1,1e306\r\n");
         },
         "|      Energy|100.0|150.2|J;|      Peak Voltage||2 000.0|V;|      Peak Current||50.1|A;"
         "|      Pulse Width|||ms;"},
        // The largest Double is printed as it is; its row is not lost.
        {"CResultCharge",
         [](CResultRecord& r, ResultWorld&) {
             dynamic_cast<ztest::CReplyResult&>(r).StoreResult("1,2,3,1.7976931348623157e308\r\n");
         },
         kLargestChargeRows.c_str()},
        {"CResultCardio",
         [](CResultRecord& r, ResultWorld&) {
             // Text that is not a number, such as NOSYNC, shows as the value unchanged.
             dynamic_cast<ztest::CReplyResult&>(r).StoreResult("150.2,2000,50.1,NOSYNC\r\n");
         },
         "|      Energy|100.0|150.2|J;|      Peak Voltage||2 000.0|V;|      Peak Current||50.1|A;"
         "|      Cardio Delay Time||NOSYNC|ms;"},
        {"CResultPacerRef",
         [](CResultRecord& r, ResultWorld&) { dynamic_cast<ztest::CReplyResult&>(r).StoreResult("0,0.25,0.3\r\n"); },
         "|      Sensed Rp||300|ms;|      Paced Rp||250|ms;"},
        {"CResultEcg", [](CResultRecord& r, ResultWorld& w) { RateByVerdict(r, w, true); },
         "|      ECG R-Wave Detection ||True|;"},
        {"CResultNSW", [](CResultRecord&, ResultWorld&) {}, "|      Sine 30 BPM|||;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        ResultWorld world;
        // Looked up by name, built in a world of its own per case.
        auto record = KindNamed(c.record).make(world);
        c.fill(*record, world);
        auto report = std::make_shared<host::HostReport>();
        record->PrintReport(report, nullptr);
        ASSERT_EQ(report->Tables().size(), 1u);
        EXPECT_EQ(report->Tables()[0].rows, c.rows);
    }
}

// Sets the preset energy on the world's configuration of type Config; used as a case's preset
// setter.
template <class Config>
void SetPresetEnergy(ResultWorld& world, float preset)
{
    ConfigurationOf<Config>(world)->SetPresetEnergy(preset);
}

// A result rated at one preset, saved after the configuration's preset changed and reopened
// into a record built from the changed configuration, reads back as it was rated: the same
// presets, limits worked out from them, statuses and report rows.
TEST(ResultPresets, AResultReopenedAfterItsPresetChangedReadsBackAsItWasRated)
{
    struct Case {
        const char* record;
        std::function<void(ResultWorld&, float)> setPreset;
    };
    const Case cases[] = {
        {"CResultEnergy", SetPresetEnergy<ztest::CConfigEnergy>},
        {"CResultCharge", SetPresetEnergy<ztest::CConfigCharge>},
        {"CResultCardio", SetPresetEnergy<ztest::CConfigCardio>},
        {"CResultDefib", SetPresetEnergy<ztest::CConfigDefib>},
        {"CResultPacerPar",
         [](ResultWorld& world, float preset) {
             ConfigurationOf<ztest::CConfigPacerPar>(world)->SetRate(preset);
             ConfigurationOf<ztest::CConfigPacerPar>(world)->SetAmplitude(preset);
         }},
    };
    // What a reader of the result sees of it.
    auto seen = [](CResultRecord& record, ResultWorld& world) {
        // Everything a reader sees: overall status, each measurement's key, preset, status and
        // printed limits, and the full report text.
        std::vector<std::string> seen{std::to_string(record.GetResultStatus())};
        // The limits are read as the report prints them: formula evaluated, formatted, unit
        // appended.
        constexpr int32_t kPrinted = CMeasurement::FlagEvaluateFormula | CMeasurement::FlagFormatted | CMeasurement::FlagAppendUnit;
        for (const auto& m : record.Measurements()) {
            seen.push_back(m->GetKey() + " preset " + plat::CStr(m->GetPresetValue()) + " status " +
                           std::to_string(m->GetStatus()) + " limits " +
                           plat::CStr(m->GetLimitValue(world.standard, host::HostLimitItem::LowerBound, kPrinted)) + " .. " +
                           plat::CStr(m->GetLimitValue(world.standard, host::HostLimitItem::UpperBound, kPrinted)));
        }
        auto report = std::make_shared<host::HostReport>();
        record.PrintReport(report, nullptr);
        seen.push_back(report->Text());
        return seen;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        ResultWorld world;
        c.setPreset(world, 100.0f);
        auto rated = KindNamed(c.record).make(world);
        std::vector<std::string> limited;
        for (const auto& m : rated->Measurements()) {
            // Limit items are keyed by the first four characters of the measurement key; the list
            // of keys already limited keeps one item per prefix.
            const std::string key = m->GetKey().substr(0, 4);
            const bool hasPreset = !m->GetPresetValue().IsEmpty();
            // Measured values equal the preset, so they sit inside the limits; measurements
            // without a preset get 5.0 and no limit item.
            m->SetValue(hasPreset ? plat::CDbl(m->GetPresetValue()) : 5.0);
            if (!hasPreset || std::count(limited.begin(), limited.end(), key) > 0) continue;
            // Within 15 % of the preset either way.
            world.standard->AddItem(
                MakeLimitItem({.key = key, .upper = {true, 15.0f, "X+(X*Y%)"}, .lower = {true, -15.0f, "X+(X*Y%)"}}));
            limited.push_back(key);
        }
        // At least one measurement of the kind must have a preset, or the test would check no
        // limits.
        ASSERT_FALSE(limited.empty());
        // The status is worked out from the standards, which must rate the record as passed before
        // it is saved.
        dynamic_cast<ztest::CLimitRatedResult&>(*rated).UpdateStatus(world.element, world.standards, false);
        ASSERT_EQ(rated->GetResultStatus(), CResultRecord::StatusPassed);
        const std::vector<std::string> asRated = seen(*rated, world);
        auto element = rated->Save(host::HostXmlDocument::Create());
        ASSERT_TRUE(element);

        // The next run is set up at 150 before the document is reopened.
        c.setPreset(world, 150.0f);
        auto reopened = KindNamed(c.record).make(world);
        auto log = std::make_shared<host::HostLoadLog>();
        reopened->Load(element, log);
        // A clean load logs nothing, even though the configuration changed between save and load.
        EXPECT_TRUE(log->Entries().empty()) << log->ToText();
        EXPECT_EQ(seen(*reopened, world), asRated);
    }
}

// The host and the test elements create the records by ProgID through the registry.
TEST(ResultRegistration, EveryRecordIsServedByTheTestLibrary)
{
    TempRegistry registry;
    // Registers the library in a temporary registry and returns the classes it registered,
    // searched below by ProgID.
    const auto registered = plat::RegisterServerLibrary(std::string(ZARVIK_LIBRARY_DIR) + "/libtelvoZarvikTest.so");
    for (const RecordKind& kind : AllRecordKinds()) {
        SCOPED_TRACE(kind.name);
        const std::string progId = "TelvoZarvikTest." + kind.name;
        const auto found = std::find_if(registered.begin(), registered.end(),
                                        [&](const plat::RegisteredClass& c) { return c.progId == progId; });
        // Each kind needs an entry whose CLSID is well formed.
        ASSERT_NE(found, registered.end());
        EXPECT_TRUE(plat::IsClsid(found->clsid));
        // A record created by ProgID alone has no measurements and status 0 until it is
        // initialized.
        auto record = plat::CreateObjectAs<host::IResultData>(progId);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->MeasurementCount(), 0);
        EXPECT_EQ(record->Status(), 0);
    }
}

} // namespace
} // namespace ztesting
