// The one choice of back end, made when the game mounts.
import { desktopShell } from '../core/desktopShell';
import {
  HostSaveBackend,
  IdbSaveBackend,
  LocalSaveBackend,
  MemorySaveBackend,
  probeKeyValueStore,
  probeLocalStorage,
  type HostInvoker,
  type KeyValueStore,
  type StorageBackend,
} from './backends';
import { openIdbStore } from './idbStore';
import { pageStorage, type KeyTextStorage } from '../core/pageStorage';

export interface BackendProbes {
  /** The desktop shell's page interface, or null outside it. */
  shell?: () => HostInvoker | null;
  /** The page's local storage (the key store in core/pageStorage.ts unless given). */
  localStore?: () => KeyTextStorage | null | undefined;
  openIdb?: () => Promise<KeyValueStore | null>;
}

export async function openSaveBackend(probes: BackendProbes = {}): Promise<StorageBackend> {
  const shell = (probes.shell ?? (() => desktopShell()))();
  // The host back end calls the shell's own invoke, so a failing command
  // is seen as a failure and never replaced by some other storage.
  if (shell) return new HostSaveBackend(shell);
  let storage: KeyTextStorage | null | undefined = null;
  try {
    storage = probes.localStore ? probes.localStore() : pageStorage();
  } catch {
    storage = null;
  }
  if (storage && probeLocalStorage(storage)) return new LocalSaveBackend(storage);
  const store = await (probes.openIdb ?? (() => openIdbStore()))();
  if (store && (await probeKeyValueStore(store))) return new IdbSaveBackend(store);
  return new MemorySaveBackend();
}
