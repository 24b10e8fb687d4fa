/*
 * Keeps linked key axes on the same stretch of a recording. Each axis added is connected so that
 * its range changes call Follow. Follow turns the moved axis's range into common keys with KeysOf,
 * then into each other axis's coordinates with RangeFor, and sets that range. Busy stops the range
 * changes Follow itself causes from starting another round.
 */
#include "charts/chart_link.h"

#include <algorithm>

#include "charts/chart_clock.h"

namespace nocturo::charts {

TKeyLink::~TKeyLink() {
  // The connections' lambdas capture this, so they must not outlive the link.
  for (const TMember& Member : Members) QObject::disconnect(Member.Connection);
}

void TKeyLink::Add(QCPAxis* Axis, std::shared_ptr<const TKeyClock> Map) {
  const auto Connection = QObject::connect(Axis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged),
                                           [this, Axis] { Follow(Axis); });
  Members.push_back({Axis, std::move(Map), Connection});
}

const TKeyLink::TMember* TKeyLink::Find(const QCPAxis* Axis) const {
  const auto Found = std::find_if(Members.begin(), Members.end(),
                                  [Axis](const TMember& Member) { return Member.Axis == Axis; });
  return Found == Members.end() ? nullptr : &*Found;
}

QCPRange TKeyLink::RangeFor(const QCPAxis* Axis, QCPRange Keys) const {
  const TMember* Member = Find(Axis);
  // Without a map, or with an empty one, the axis's coordinates are the common keys themselves.
  if (!Member || !Member->Map || Member->Map->Empty()) return Keys;
  return {Member->Map->TimeAt(Keys.lower), Member->Map->TimeAt(Keys.upper)};
}

QCPRange TKeyLink::KeysOf(const QCPAxis* Axis) const {
  const TMember* Member = Find(Axis);
  const QCPRange Range = Axis->range();
  if (!Member || !Member->Map || Member->Map->Empty()) return Range;
  return {Member->Map->KeyAt(Range.lower), Member->Map->KeyAt(Range.upper)};
}

void TKeyLink::Follow(const QCPAxis* Source) {
  // Each setRange below emits rangeChanged, which re-enters Follow; Busy drops those calls.
  if (Suspended || Busy) return;
  Busy = true;
  const QCPRange Keys = KeysOf(Source);
  for (const TMember& Member : Members) {
    if (Member.Axis == Source) continue;
    const QCPRange Range = RangeFor(Member.Axis, Keys);
    // Ranges the maps make invalid leave that axis as it was.
    if (QCPRange::validRange(Range)) Member.Axis->setRange(Range);
  }
  Busy = false;
}

}  // namespace nocturo::charts
