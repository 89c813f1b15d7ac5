import { boot } from '../shell/frame/boot';
import './style.css';

void boot(document.getElementById('root')!);
