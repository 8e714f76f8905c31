#include "ui/UnitSetup.h"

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

void RunSetupDialog(const settings::SettingsFile &ini) {
  forms::ReleasedForm<TSetupDlg> run(SetupDlg);
  TSetupDlg &dlg = *run;
  using namespace settings::schema;
  dlg.CheckBoxFolder->SetChecked(ini.Read(CurrentMode));
  dlg.CheckBoxMList->SetChecked(ini.Read(MenuMList));
  dlg.RadioGroupMList->SetItemIndex(ini.Read(MenuMListTop));
  dlg.CheckBoxMView->SetChecked(ini.Read(MenuMView));
  dlg.RadioGroupMView->SetItemIndex(ini.Read(MenuMViewTop));

  if (dlg.ShowModal() != forms::mrOk)
    return;
  ini.Write(CurrentMode, dlg.CheckBoxFolder->Checked());
  ini.Write(MenuMList, dlg.CheckBoxMList->Checked());
  ini.Write(MenuMListTop, dlg.RadioGroupMList->ItemIndex());
  ini.Write(MenuMView, dlg.CheckBoxMView->Checked());
  ini.Write(MenuMViewTop, dlg.RadioGroupMView->ItemIndex());
}
