// The client core: what every page and the game use of messages, locales,
// activity, the error boundary and the desktop-shell test.
export * from './i18n';
export * from './activity';
export { desktopShell, isDesktopShell, type DesktopShell, type ShellUnlisten } from './desktopShell';
export {
  describeFailure,
  installErrorBoundary,
  isIgnoredFailure,
  showErrorNotice,
  type ErrorBoundaryOptions,
} from './errorBoundary';
export { BOTTOM_PANELS, keepAboveBottomPanels } from './bottomPanels';
export { registerServiceWorker, showUpdateBar } from './serviceWorker';
