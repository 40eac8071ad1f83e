/*
 * Builds the shared wizard-page frame that each page constructor starts with, before the page's
 * own CreateDesign adds its controls. The frame is a fixed-size centred stay-on-top form, a banner
 * across the top, and a side panel with the side picture and version labels. The frame buttons sit
 * on one baseline and end ShowModal with their PageResult, which the wizard adds to its state.
 * ShowFrameTexts belongs in a page's FormShow and reads the head title from frmInstall, so the
 * setup description must have been read first.
 */
#include "PageFrame.h"

#include "Resources.h"
#include "Tools.h"
#include "fInstall.h"

namespace {

// RGB(81, 117, 125), the colour of the version texts over the side picture.
constexpr TColor kVersionColour = 8222033;

}  // namespace

TFont PageFont(const std::string& name, int pixels, TFontStyles style, TColor color) {
    // A negative font height asks Windows for the character height rather than the cell height.
    return TFont{name, -pixels, style, color};
}

TLabel* PlaceLabel(TWinControl* parent, const std::string& name, int left, int top, const std::string& caption,
                   const TFont& font) {
    auto* label = PlaceControl<TLabel>(parent, name, left, top, 0, 0);
    label->Caption = caption;
    label->SetFont(font);
    return label;
}

TWizardPage::TWizardPage(TComponent* AOwner, const std::string& name) : TForm(AOwner) {
    Name = name;
    // The frame is built in the base constructor, so the derived page's design is placed on top of
    // it.
    CreateFrame();
}

void TWizardPage::CreateFrame() {
    Caption = "Brimlund Setup";
    ClientWidth = 680;
    ClientHeight = 474;
    BorderStyle = bsSingle;
    BorderIcons = {};
    FormStyle = fsStayOnTop;
    Position = poScreenCenter;
    Color = clBtnFace;
    Font = PageFont("MS Sans Serif", 11);

    Banner = PlaceControl<TImage>(this, "Banner", 0, 0, 680, 54);
    Banner->Align = alTop;
    Banner->Stretch = true;
    Banner->IncrementalDisplay = true;
    Banner->Picture = resources::BannerJpeg();

    // The panel starts at 54, directly below the banner's height.
    pnlSide = PlaceControl<TPanel>(this, "pnlSide", 0, 54, 170, 420);
    pnlSide->Align = alLeft;
    pnlSide->BevelOuter = bvNone;
    pnlSide->Enabled = false;
    pnlSide->Locked = true;
    imgSide = PlaceControl<TImage>(pnlSide, "imgSide", 0, 0, 152, 420);
    imgSide->Align = alLeft;
    imgSide->Stretch = true;
    imgSide->Picture = resources::SideJpeg();
    const TFont versionFont = PageFont("Verdana", 13, {fsBold}, kVersionColour);
    lblVersion = PlaceLabel(pnlSide, "lblVersion", 21, 154, "Version", versionFont);
    lblVersion->Transparent = true;
    frmInfoVersion = PlaceLabel(pnlSide, "frmInfoVersion", 21, 172, "x.x.xx #xxx", versionFont);
    frmInfoVersion->Transparent = true;
}

TButton* TWizardPage::AddFrameButton(const std::string& name, const std::string& caption, int left, PageResult result,
                                     int tabOrder) {
    // All buttons share top 438 and width 85. The lefts 378, 477 and 576 leave a 14-pixel gap
    // between neighbours.
    auto* button = PlaceControl<TButton>(this, name, left, 438, 85, 25);
    button->Caption = caption;
    button->SetFont(PageFont("Verdana", 11));
    // Clicking sets the form's ModalResult, which ends ShowModal with this PageResult.
    button->ModalResult = result;
    button->TabOrder = tabOrder;
    return button;
}

TButton* TWizardPage::AddBackButton(int tabOrder, const std::string& name) {
    return AddFrameButton(name, "&Zurück", 378, prBack, tabOrder);
}

TButton* TWizardPage::AddNextButton(int tabOrder, int left) {
    return AddFrameButton("cmdNext", "&Weiter", left, prNext, tabOrder);
}

TButton* TWizardPage::AddCancelButton(int tabOrder) {
    return AddFrameButton("cmdCancel", "&Abbruch", 576, prCancel, tabOrder);
}

void TWizardPage::UseF4ForCancel() {
    KeyPreview = true;
    OnKeyDown = [this](TObject* sender, uint16_t& key, TShiftState shift) { FormKeyDown(sender, key, shift); };
}

void TWizardPage::FormKeyDown(TObject*, uint16_t& Key, TShiftState) {
    // Only the key code is checked, and Key is left unchanged.
    if (Key == VK_F4) ModalResult = prCancel;
}

void TWizardPage::ShowFrameTexts() {
    Caption = frmInstall->m_sHeadTitleText;
    ShowVersion();
}

void TWizardPage::ShowVersion() { frmInfoVersion->Caption = GetVersionText(); }
