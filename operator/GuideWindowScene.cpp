/*
 * Reads the guide window into a Scene and acts on it the way a person would. FindWindow picks the
 * form by name, and each public method calls it again, so every call sees the window as it is now;
 * no state is kept between calls. Look fills the scene part by part: toolbar, step list, result
 * view, identity page and popup. A part is reached by its control name and left at its default
 * when that control is missing. Press, Judge and TypeIdentity go through the same controls to
 * click and type.
 */
#include "operator/GuideWindowScene.h"

#include "host/interfaces/ITestWizard.h"
#include "host/interfaces/ITgToolbar.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ControlExtender.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/TimerControl.h"
#include "platform/ui/UserControl.h"

namespace zop {

namespace {

// Gives null when the form holds no control of that name, when the control has no extender, or
// when the extender's object does not implement I.
template <class I>
std::shared_ptr<I> HostControl(plat::Form& form, const char* name)
{
    if (!form.Controls().Contains(name)) return nullptr;
    auto extender = form.Controls().Extender(name);
    return extender ? std::dynamic_pointer_cast<I>(extender->Object()) : nullptr;
}

std::shared_ptr<host::ITgToolbar> ToolbarOf(plat::Form& form)
{
    return HostControl<host::ITgToolbar>(form, "xtbToolbar");
}

// The control of the result view the window added at run time.
std::shared_ptr<plat::Control> ResultViewOf(plat::Form& form)
{
    if (!form.Controls().Contains("irvResult")) return nullptr;
    auto extender = form.Controls().Extender("irvResult");
    return extender ? extender->Control() : nullptr;
}

std::string Trimmed(const std::string& text)
{
    // Only spaces are trimmed; an empty or all-space text gives "". For example, "  5.0 J "
    // becomes "5.0 J".
    const auto begin = text.find_first_not_of(' ');
    if (begin == std::string::npos) return {};
    return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

bool Checked(const plat::Grid& grid, int row, int col)
{
    auto picture = grid.CellPicture(row, col);
    return picture && picture->Key() == "CHK:CHECK";
}

// The list of measured values: the value cell reads "<value> <unit>", blank while the value is
// not rated; a failed row is drawn bold.
void ReadValueList(plat::ListView& list, Scene& scene)
{
    // List items are numbered from 1 through ItemCount inclusive.
    for (int index = 1; index <= list.ItemCount(); ++index) {
        auto item = list.Item(index);
        ResultRow row;
        row.caption = item->Text();
        const std::string shown = Trimmed(item->SubItems(1));
        // The text is split at its first space: "5.0 J" gives value "5.0" and unit "J", and "5.0"
        // gives an empty unit. A blank cell leaves the value empty, which the status below reads
        // as "not rated".
        const auto blank = shown.find(' ');
        row.value = shown.substr(0, blank);
        if (blank != std::string::npos) row.unit = Trimmed(shown.substr(blank + 1));
        row.highLimit = Trimmed(item->SubItems(2));
        row.lowLimit = Trimmed(item->SubItems(3));
        row.status = row.value.empty() ? "not rated" : item->Bold() ? "failed" : "passed";
        scene.resultRows.push_back(std::move(row));
    }
}

// The checklist: a description and the check marks of "Test passed" and "Test fail".
void ReadChecklist(plat::Grid& grid, Scene& scene)
{
    // Row 0 is not read. Column 2 is tested first, so a row checked in both columns reads
    // "passed".
    for (int r = 1; r < grid.Rows(); ++r) {
        ResultRow row;
        row.caption = grid.CellText(r, 1);
        row.status = Checked(grid, r, 2) ? "passed" : Checked(grid, r, 3) ? "failed" : "not rated";
        // Only a rated row copies its status into the value, so an unrated row has an empty value,
        // as in the value list.
        if (row.status != "not rated") row.value = row.status;
        scene.resultRows.push_back(std::move(row));
    }
}

} // namespace

std::shared_ptr<plat::Form> GuideWindowScene::FindWindow()
{
    std::shared_ptr<plat::Form> found;
    for (const auto& form : plat::LoadedForms()) {
        if (form->Name() != FormName) continue;
        // A shown form is returned at once. Otherwise the last matching form is kept, which may
        // still be null.
        if (form->IsShownModally() || form->Visible()) return form;
        found = form;
    }
    return found;
}

Scene GuideWindowScene::Look()
{
    Scene scene;
    auto form = FindWindow();
    if (!form) return scene;
    // A form shown modally counts as shown even when Visible reads false.
    scene.windowShown = form->IsShownModally() || form->Visible();
    scene.caption = form->Caption();
    if (auto toolbar = ToolbarOf(*form)) {
        for (int id : {button::Abort, button::Previous, button::Next, button::Stop, button::Start, button::NotApplicable,
                       button::Skip}) {
            // Only buttons the toolbar returns enter the map, so an ID it lacks has no entry.
            if (auto b = toolbar->Button(id)) scene.buttons[id] = {b->Visible(), b->Enabled(), b->Pressed(), b->Caption()};
        }
        if (auto status = toolbar->StatusField()) {
            scene.statusText = status->Text();
            scene.statusValue = status->Status();
        }
        if (auto standard = toolbar->CurrentStandard()) scene.standard = standard->CompleteName();
    }
    if (auto steps = HostControl<host::ITestWizard>(*form, "xtwDetails")) {
        scene.stepLines = steps->Lines();
        for (int32_t line : steps->HighlightedLines()) scene.highlightedSteps.push_back(line);
    }
    if (auto view = std::dynamic_pointer_cast<plat::UserControl>(ResultViewOf(*form))) {
        // The value list must have at least four columns because sub-items 1 to 3 are read. A list
        // with fewer columns falls through to the checklist, which needs column 3 for its check
        // marks.
        if (auto list = view->FindAs<plat::ListView>("lvwResult"); list && list->ColumnCount() >= 4) {
            ReadValueList(*list, scene);
        } else if (auto grid = view->FindAs<plat::Grid>("tliResult"); grid && grid->Cols() >= 3) {
            scene.checklist = true;
            ReadChecklist(*grid, scene);
        }
    }
    if (auto page = std::dynamic_pointer_cast<plat::UserControl>(form->FindControl("xmdMtiData"))) {
        if (auto type = page->FindAs<plat::ComboBox>("cboMtiType")) scene.analyzer.type = type->Text();
        if (auto serial = page->FindAs<plat::TextBox>("txtSerial")) scene.analyzer.serial = serial->Text();
        if (auto firmware = page->FindAs<plat::TextBox>("txtFirmware")) scene.analyzer.firmware = firmware->Text();
    }
    auto popup = std::dynamic_pointer_cast<plat::UserControl>(form->FindControl("xtipopup"));
    // When FindControl gives no user control, the popup is looked up through the form's extender
    // of that name.
    if (!popup && form->Controls().Contains("xtipopup")) {
        if (auto extender = form->Controls().Extender("xtipopup")) popup = extender->Control();
    }
    if (popup) {
        auto extender = popup->Extender();
        // The extender's visibility is preferred because it is the one the form holds for the
        // control.
        scene.popupVisible = extender ? extender->Visible() : popup->Visible();
        if (auto icon = popup->FindAs<plat::Image>("imgIcon")) {
            if (icon->Picture()) scene.popupIcon = icon->Picture()->Key();
        }
        if (auto label = popup->FindAs<plat::Label>("lblHelpTxt")) scene.popupMessage = label->Caption();
        if (auto flash = popup->FindAs<plat::TimerControl>("tmrFlash")) scene.popupFlashing = flash->Enabled();
    }
    return scene;
}

bool GuideWindowScene::Press(int buttonId, bool clickFlag)
{
    auto form = FindWindow();
    if (!form) return false;
    auto toolbar = ToolbarOf(*form);
    if (!toolbar) return false;
    // clickFlag matters only for Start: false chooses Start from the button's menu, and every
    // other button is clicked.
    if (buttonId == button::Start && !clickFlag) return toolbar->UserChooseStart();
    return toolbar->UserClickButton(buttonId);
}

VerdictClick GuideWindowScene::Judge(bool passed)
{
    VerdictClick click;
    auto form = FindWindow();
    if (!form) return click;
    auto view = std::dynamic_pointer_cast<plat::UserControl>(ResultViewOf(*form));
    auto list = view ? view->FindAs<plat::Grid>("tliResult") : nullptr;
    // With fewer than two rows there is no measurement row to click, and clicked stays false.
    if (!list || list->Rows() < 2) return click;
    // The view tells a verdict its window did not take while the click is handled, with the
    // reason; the row then reads as before, which alone cannot tell a refusal from a verdict
    // that the row already showed.
    const plat::ScopedConnection refusal(view->GenericEvent.Connect([&click](const plat::EventInfo& event) {
        if (event.name != "VerdictRefused") return;
        // A refusal with no string parameter still sets refused, to "", so Taken reads false. The
        // connection ends when Judge returns, and with it the lambda's reference to the local
        // click.
        click.refused = event.Count() > 0 && event.Parameter(0).IsString() ? event.Parameter(0).AsString() : "";
    }));
    // clicked is set before the click, so a refusal raised during it is reported together with
    // clicked true.
    click.clicked = true;
    // The first measurement's row; column 2 "Test passed", column 3 "Test fail".
    list->UserClickCell(1, passed ? 2 : 3);
    return click;
}

bool GuideWindowScene::TypeIdentity(const std::string& serial, const std::optional<std::string>& firmware)
{
    auto form = FindWindow();
    auto page = form ? std::dynamic_pointer_cast<plat::UserControl>(form->FindControl("xmdMtiData")) : nullptr;
    if (!page) return false;
    auto type = [](plat::TextBox& box, const std::string& text) {
        // A person selects what the box holds and types over it.
        box.SetSelStart(0);
        box.SetSelLength(box.Length());
        // An empty text is not typed; key 8 is sent over the selection instead.
        if (text.empty()) {
            box.UserTypeKey(8);
        } else {
            box.UserType(text);
        }
    };
    auto serialBox = page->FindAs<plat::TextBox>("txtSerial");
    auto firmwareBox = page->FindAs<plat::TextBox>("txtFirmware");
    // Both boxes are checked before anything is typed, so a false return leaves both boxes as they
    // were.
    if (!serialBox || (firmware && !firmwareBox)) return false;
    type(*serialBox, serial);
    if (firmware) type(*firmwareBox, *firmware);
    return true;
}

} // namespace zop
