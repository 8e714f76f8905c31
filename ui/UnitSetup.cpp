#include "ui/UnitSetup.h"

#include "settings/Menus.h"
#include "settings/SettingsFile.h"

TSetupDlg *SetupDlg = nullptr;

namespace {

const forms::Form::Layout SetupLayout = {
    "設定", {0, 0, 306, 268}, true, WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, WS_EX_DLGMODALFRAME, 0, 0,
};

const char TopItem[] = "先頭に追加";
const char EndItem[] = "末尾に追加";

} // namespace

TSetupDlg::TSetupDlg() : forms::Form(SetupLayout) {
  using namespace forms;
  SetPosition(ScreenCenter);
  // Created in tab order.
  CheckBoxFolder = Add<CheckBox>(Rect{16, 16, 185, 17}, "前回選択したフォルダを開く", false);
  CheckBoxMList = Add<CheckBox>(Rect{16, 56, 265, 17}, "メールリストのコンテキストメニューに追加する", true);
  RadioGroupMList = Add<RadioGroup>(Rect{32, 80, 241, 41}, TopItem, EndItem, 0);
  CheckBoxMView = Add<CheckBox>(Rect{16, 144, 281, 17}, "メール本文表示のコンテキストメニューに追加する", false);
  RadioGroupMView = Add<RadioGroup>(Rect{32, 168, 241, 41}, TopItem, EndItem, 0);
  OKBtn = Add<PushButton>(Rect{79, 236, 75, 25}, "OK", akLeft | akTop, PushButton::Default);
  CancelBtn = Add<PushButton>(Rect{159, 236, 75, 25}, "キャンセル", akLeft | akTop, PushButton::Cancel);
  // Each radio button is announced with the menu it is for: on the screen
  // the frames around them say it, which a screen reader does not read.
  AnnotateName(RadioGroupMList->Item(0), "メールリストのコンテキストメニューの先頭に追加");
  AnnotateName(RadioGroupMList->Item(1), "メールリストのコンテキストメニューの末尾に追加");
  AnnotateName(RadioGroupMView->Item(0), "メール本文表示のコンテキストメニューの先頭に追加");
  AnnotateName(RadioGroupMView->Item(1), "メール本文表示のコンテキストメニューの末尾に追加");
  OKBtn->OnClick = [this] { SetModalResult(mrOk); };
  CancelBtn->OnClick = [this] { SetModalResult(mrCancel); };
}

namespace {

// One row per value the dialog edits: its control and its settings value,
// a check box with a yes/no value or a radio group with an integer. The
// values are read into the controls, and written back from them, in the
// order of the rows.
struct SetupValue {
  forms::CheckBox *TSetupDlg::*Box;
  const settings::BooleanValue *Flag;
  forms::RadioGroup *TSetupDlg::*Group;
  const settings::IntegerValue *Number;
};

const SetupValue SetupValues[] = {
    {&TSetupDlg::CheckBoxFolder, &settings::schema::CurrentMode, nullptr, nullptr},
    {&TSetupDlg::CheckBoxMList, &settings::CommandMenus[0].Carries, nullptr, nullptr},
    {nullptr, nullptr, &TSetupDlg::RadioGroupMList, &settings::CommandMenus[0].Top},
    {&TSetupDlg::CheckBoxMView, &settings::CommandMenus[1].Carries, nullptr, nullptr},
    {nullptr, nullptr, &TSetupDlg::RadioGroupMView, &settings::CommandMenus[1].Top},
};
static_assert(settings::CommandMenus[0].MenuType == settings::MenuTypeMList &&
                  settings::CommandMenus[1].MenuType == settings::MenuTypeMView,
              "the setup's rows name the menus in the table's order");

} // namespace

void RunSetupDialog(const settings::SettingsFile &ini) {
  forms::ReleasedForm<TSetupDlg> run(SetupDlg);
  TSetupDlg &dlg = *run;
  for (const SetupValue &v : SetupValues) {
    if (v.Box)
      (dlg.*v.Box)->SetChecked(ini.Read(*v.Flag));
    else
      (dlg.*v.Group)->SetItemIndex(ini.Read(*v.Number));
  }

  if (dlg.ShowModal() != forms::mrOk)
    return;
  for (const SetupValue &v : SetupValues) {
    if (v.Box)
      ini.Write(*v.Flag, (dlg.*v.Box)->Checked());
    else
      ini.Write(*v.Number, (dlg.*v.Group)->ItemIndex());
  }
}
