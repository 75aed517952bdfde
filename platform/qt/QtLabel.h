#pragma once

#include <QLabel>

#include "platform/Label.h"
#include "platform/qt/QtElement.h"
#include "platform/qt/QtTextpuffer.h"

namespace zyklora::plattform {

/// Plain label with a caption.
class QtLabel : public QtElement<Label, QLabel> {
    Q_OBJECT

  public:
    QtLabel(const Entwurf& entwurf, float tppX, float tppY, QWidget* eltern);
    void setCaption(const std::string& text) override;
    std::string caption() const override { return text().toStdString(); }
    void zustandSchreiben(QJsonObject& ziel) const override;

  protected:
    void paintEvent(QPaintEvent* ereignis) override;

  public:
    /// The kept picture of the control's look, for a control above it that paints itself whole.
    const QtTextpuffer& puffer() const { return puffer_; }

  protected:

  private:
    QtTextpuffer puffer_;
};

}  // namespace zyklora::plattform
