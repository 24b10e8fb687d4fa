#pragma once

#include <qcustomplot.h>

#include <memory>
#include <vector>

namespace nocturo::charts {

class TKeyClock;

// Key axes that pan and zoom together along a recording. Each shows either the common keys (frame
// numbers) or what a map makes of them (seconds into the recording): a change of one axis moves
// every other to the same stretch of the recording.
class TKeyLink {
 public:
  TKeyLink() = default;
  ~TKeyLink();
  TKeyLink(const TKeyLink&) = delete;
  TKeyLink& operator=(const TKeyLink&) = delete;

  // Axis joins the link; Map takes the common keys to its coordinates (none: they are the same).
  void Add(QCPAxis* Axis, std::shared_ptr<const TKeyClock> Map = nullptr);
  bool Contains(const QCPAxis* Axis) const { return Find(Axis) != nullptr; }
  // Axis's range for the stretch of keys Keys.
  QCPRange RangeFor(const QCPAxis* Axis, QCPRange Keys) const;
  // The keys Axis shows now.
  QCPRange KeysOf(const QCPAxis* Axis) const;
  // While suspended, an axis moved leaves the others alone (a reset sets each of them).
  void Suspend(bool On) { Suspended = On; }

 private:
  struct TMember {
    QCPAxis* Axis;
    std::shared_ptr<const TKeyClock> Map;
    QMetaObject::Connection Connection;
  };
  const TMember* Find(const QCPAxis* Axis) const;
  void Follow(const QCPAxis* Source);

  std::vector<TMember> Members;
  bool Suspended = false;
  bool Busy = false;  // the others are being moved
};

}  // namespace nocturo::charts
