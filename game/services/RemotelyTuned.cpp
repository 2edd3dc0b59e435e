/*
 * Keeps a component subscribed to tuning updates from Start to OnDestroy; the bound member is
 * virtual, so a subclass's override is what runs.
 */
#include "game/services/RemotelyTuned.hpp"

#include "game/services/RemoteTuningVariables.hpp"

ENGINE_REGISTER(RemotelyTuned);

void RemotelyTuned::Start() {
    RemoteTuningVariables::AddListener(
        RemoteTuningVariables::RemoveVariableUpdate::Bind(this, &RemotelyTuned::RemoteVariablesUpdated));
    isListening = true;
}

void RemotelyTuned::OnDestroy() {
    // An object destroyed before its Start has registered nothing.
    if (!isListening) return;
    RemoteTuningVariables::RemoveListener(
        RemoteTuningVariables::RemoveVariableUpdate::Bind(this, &RemotelyTuned::RemoteVariablesUpdated));
    isListening = false;
}
