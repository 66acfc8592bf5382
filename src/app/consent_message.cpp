/*
 * Replaces the label's text once, in Awake, if the deployment settings hold a consent text;
 * otherwise the scene's wording stays.
 */
#include "app/consent_message.h"

#include "ads/ad_deployment_settings.h"
#include "platform/engine.h"
#include "platform/ui/text.h"

namespace tb {

TB_REGISTER_COMPONENT(ConsentMessage);

void ConsentMessage::Awake() {
  const AdDeploymentSettings& deployment = DeploymentSettings(GetEngine());
  if (!deployment.consentText) return;
  if (Text* label = GetComponent<Text>()) label->SetText(*deployment.consentText);
}

}  // namespace tb
