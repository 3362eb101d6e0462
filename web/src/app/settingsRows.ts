// The settings panel as the mount builds it: the panel itself plus the
// rows that talk to the host (the Updates block and its heads-up switch) and
// the outside links, each shown only where this host can use it.
import { translate } from '../core/i18n';
import { createSettingsPanel, type SettingsHostRows, type SettingsPanel, type SettingsPanelOptions } from '../ui/settings';
import { createShelterTeaser, createTipLink, externalLink, GET_APP_URL, legalLine, privacyLabel } from './external';
import { hostKind } from './hostBridge';
import { updateNotifyToggle, updatesSettingsRow } from './updater';

export function hostSettingsRows(): SettingsHostRows {
  return {
    updates: () => updatesSettingsRow(),
    notifyToggle: (setting) => updateNotifyToggle(setting),
    shelter: () => createShelterTeaser(),
    privacy: privacyLabel,
    // The apps are offered only to players in a plain browser.
    getApp: () => (hostKind() === 'browser' ? externalLink('sv-set__getApp', translate('settings.getApp'), GET_APP_URL) : null),
    tip: () => createTipLink('sv-set__tip'),
    legal: () => legalLine('sv-set__note sv-set__links'),
  };
}

export function createHostSettingsPanel(options: Omit<SettingsPanelOptions, 'rows'>): SettingsPanel {
  return createSettingsPanel({ ...options, rows: hostSettingsRows() });
}
