import './texts';
import { useState } from 'react';
import { useI18n } from '../i18n/I18nProvider';
import { CredentialsCard } from '../shell/auth/CredentialsCard';
import { PageHeader } from '../shell/frame/PageHeader';
import { BackupCard } from './BackupCard';
import { ConsultationCard } from './ConsultationCard';
import { UsbCard } from './UsbCard';

/**
 * The Settings screen: a grid of cards, one column on narrow windows and two
 * on wide ones. The credentials card and the backup card share a row; the
 * cards that follow span both columns (`lg:col-span-2`).
 */
export default function SettingsScreen() {
  const { t } = useI18n();
  // Raised when the USB card sets the backup folder, so the backup card shows it.
  const [folderVersion, setFolderVersion] = useState(0);
  return (
    <section className="screen" data-screen="settings">
      <PageHeader title={t('set.title')} subtitle={t('set.subtitle')} />
      <div className="settings-grid mx-auto grid w-full max-w-[72rem] grid-cols-1 items-start gap-6 p-6 lg:grid-cols-2">
        <CredentialsCard />
        <BackupCard folderVersion={folderVersion} />
        <UsbCard className="lg:col-span-2" onFolderChanged={() => setFolderVersion((v) => v + 1)} />
        <ConsultationCard />
      </div>
    </section>
  );
}
