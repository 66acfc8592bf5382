#pragma once
// "Forget this device", for a grown-ups' screen: the data folder's player data goes (ForgetDevice)
// and the services hear what the now empty preferences say: no ad consent, no analytics
// collection. The next start is a fresh install, with the consent card.
namespace tb {

// Returns false (with a logged error) when something could not be deleted.
bool ForgetThisDevice();

}  // namespace tb
